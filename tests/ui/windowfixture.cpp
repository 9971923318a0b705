// SPDX-License-Identifier: MIT
#include "tests/ui/windowfixture.h"

#include "ui/plaintextbox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace zentrax::testing {

void WindowTest::SetUp()
{
    // Sampled while the box is up, because a test regains control only after the press, when the
    // pointer may have changed.
    box.whileShown = [this] { busyPointerWhileBoxShown = QGuiApplication::overrideCursor() != nullptr; };
    window = std::make_unique<frmMain>(WindowServices{&box, clock.factory(), [this] { ++quits; }});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void WindowTest::TearDown()
{
    // The override cursor belongs to the whole application, so one left behind would carry over
    // into the next test.
    window.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy pointer outlived a press";
}

std::u16string WindowTest::plainText() const
{
    return child<PlainTextBox>("txtPlain")->text();
}

// Selecting everything first makes the paste replace the old text instead of adding to it.
void WindowTest::pasteInto(QWidget* control, const std::u16string& text) const
{
    QGuiApplication::clipboard()->setText(qtext(text));
    control->setFocus();
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
}

void WindowTest::click(const char* name) const
{
    QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton);
}

bool WindowTest::bannerShown() const
{
    // isHidden() reads the label's own state; isVisible() would also depend on its parents being
    // shown.
    return !child<QLabel>("Image3")->isHidden();
}

void typeText(QWidget* control, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // U+1F600 is D83D DE00: units is 2, both go out as one key, and i skips the second. A high
        // surrogate ending the text goes alone.
        const std::size_t units = QChar::isHighSurrogate(text[i]) && i + 1 < text.size() ? 2 : 1;
        const QString key = qtext(text.substr(i, units));
        QTest::sendKeyEvent(QTest::Press, control, Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, control, Qt::Key_unknown, key, Qt::NoModifier);
        i += units - 1;
    }
}

QString qtext(std::u16string_view text)
{
    // The explicit length keeps embedded NULs and needs no terminator.
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

std::u16string utext(const QString& text)
{
    return std::u16string(QStringView(text).utf16(), static_cast<std::size_t>(text.size()));
}

} // namespace zentrax::testing
