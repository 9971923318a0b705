// SPDX-License-Identifier: MIT
// The password box keeps the first line of what is pasted or dropped into it, and typing is unchanged.
#include "firstlinevalidator.h"
#include "modaes.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace zentrax::testing {
namespace {

struct PasteCase
{
    const char* name;
    std::u16string before;
    int selectFrom;
    int selectLength;
    std::u16string pasted;
    std::u16string after;
    int caret;
};

class PasswordPasteTest : public WindowTest
{
protected:
    QLineEdit* password() const { return child<QLineEdit>("txtPassword"); }
};

TEST_F(PasswordPasteTest, keepsTheFirstLineOfAPaste)
{
    // clang-format off
    const PasteCase cases[] = {
        {"a trailing LF",                     u"",     0, 0, u"secret\n",         u"secret",     6},
        {"a trailing CR LF",                  u"",     0, 0, u"secret\r\n",       u"secret",     6},
        {"a lone CR",                         u"",     0, 0, u"secret\rmore",     u"secret",     6},
        {"several lines",                     u"",     0, 0, u"one\ntwo\r\nthree", u"one",       3},
        {"an empty first line",               u"",     0, 0, u"\nsecret",         u"",           0},
        {"into the middle",                   u"abcd", 2, 0, u"XY\nZ",            u"abXYcd",     4},
        {"over a selection",                  u"abcd", 1, 2, u"XY\r\n",           u"aXYd",       3},
        {"at the end",                        u"ab",   2, 0, u"cd\n",             u"abcd",       4},
        {"no line break: whole, blanks kept", u"",     0, 0, u" s\te c\u2028r ",  u" s\te c\u2028r ", 9},
    };
    // clang-format on
    QLineEdit* box = password();
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        box->setText(qtext(c.before));
        box->setSelection(c.selectFrom, c.selectLength);
        QGuiApplication::clipboard()->setText(qtext(c.pasted));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(utext(box->text()), c.after);
        EXPECT_EQ(box->cursorPosition(), c.caret);
    }
}

TEST_F(PasswordPasteTest, everyRoadInKeepsTheFirstLine)
{
    QLineEdit* box = password();
    QGuiApplication::clipboard()->setText(QStringLiteral("pw\nrest"));
    box->clear();
    box->paste(); // the context menu's Paste
    EXPECT_EQ(box->text(), "pw");

    box->clear();
    QMimeData dragged;
    dragged.setText(QStringLiteral("pw\r\nrest"));
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
    EXPECT_EQ(box->text(), "pw");

    box->clear();
    box->insert(QStringLiteral("pw\rrest"));
    EXPECT_EQ(box->text(), "pw");
}

TEST_F(PasswordPasteTest, aPastedPasswordWithItsLineBreakIsTheTypedPassword)
{
    QTest::keyClicks(child<QWidget>("txtPlain"), "Hello");
    pasteInto(password(), u"secret\r\n");
    click("cmdEncrypt");
    EXPECT_EQ(plainText(), modAES::EncryptToHex(u"Hello", u"secret"));
    EXPECT_EQ(password()->text(), "secret");
}

TEST_F(PasswordPasteTest, typingIsUnchanged)
{
    QLineEdit* box = password();
    typeText(box, u"p\u00E4ss w\u00F6rd\U0001F511");
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(box, key);
    }
    EXPECT_EQ(utext(box->text()), u"p\u00E4ss w\u00F6rd\U0001F511");
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(utext(box->text()), u"") << "the typing is one undo step, as before";
}

TEST(FirstLineValidator, leavesNoLineBreakWhereverTheCaretIs)
{
    const FirstLineValidator validator;
    for (int caret = 0; caret <= 7; ++caret) {
        QString text = QStringLiteral("ab\ncd\ref");
        int pos = caret;
        EXPECT_EQ(validator.validate(text, pos), QValidator::Acceptable);
        EXPECT_FALSE(text.contains(u'\n') || text.contains(u'\r')) << "caret " << caret << ": " << qPrintable(text);
        EXPECT_TRUE(text.startsWith(QStringLiteral("ab")));
        EXPECT_EQ(pos, 2);
    }
}

} // namespace
} // namespace zentrax::testing
