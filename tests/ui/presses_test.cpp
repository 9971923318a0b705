// SPDX-License-Identifier: MIT
// Encrypt and Decrypt as an unlucky user presses them: clicking again while the window is busy, and
// pasting ciphertext with the line break a terminal or a file gives it.
#include "codec/modaes.h"
#include "tests/ui/windowfixture.h"
#include "ui/frmmain.h"
#include "ui/plaintextbox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace zentrax::testing {
namespace {

using modAES::EncryptToHex;

// Queues a left click on widget's middle, as the window system holds one while the window is busy.
void queueClick(QWidget* widget)
{
    const QPointF middle = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(middle);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QCoreApplication::postEvent(widget, new QMouseEvent(type, middle, global, Qt::LeftButton, held, {}));
    }
}

void queueKey(QWidget* widget, Qt::Key key, const QString& text)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QCoreApplication::postEvent(widget, new QKeyEvent(type, key, Qt::NoModifier, text));
    }
}

// A double click on Encrypt, and a click on every other button, made while the press runs: they
// wait in the queue until the press ends and are dropped then. Keys typed meanwhile are kept.
TEST_F(WindowTest, clicksMadeWhileAPressRunsAreDroppedAndTypedKeysKept)
{
    for (const char* button : {"cmdEncrypt", "cmdDecrypt"}) {
        SCOPED_TRACE(button);
        const std::u16string hex = EncryptToHex(u"Hello", u"secret");
        const bool encrypting = std::string(button) == "cmdEncrypt";
        child<PlainTextBox>("txtPlain")->setText(encrypting ? u"Hello" : hex);
        child<QLineEdit>("txtPassword")->setText(QStringLiteral("secret"));
        for (const char* other : {"cmdEncrypt", "cmdDecrypt", "Command1", "Command2"}) {
            queueClick(child<QPushButton>(other));
        }
        queueKey(child<QPushButton>("cmdDecrypt"), Qt::Key_Space, QStringLiteral(" "));
        queueKey(child<QWidget>("txtPlain"), Qt::Key_Y, QStringLiteral("y"));
        queueKey(child<QWidget>("txtPassword"), Qt::Key_X, QStringLiteral("x"));

        click(button);
        QCoreApplication::processEvents(); // whatever the press left waiting

        // The caret is at the start of the new text, the password's at its end.
        EXPECT_EQ(plainText(), u"y" + (encrypting ? hex : u"Hello"));
        EXPECT_EQ(child<QLineEdit>("txtPassword")->text(), QStringLiteral("secretx"));
        EXPECT_EQ(quits, 0);
        EXPECT_FALSE(clock.isEnabled(QStringLiteral("Timer1")));
        EXPECT_EQ(box.shown, 0);
    }
    // A click after the press is a press of its own.
    child<PlainTextBox>("txtPlain")->setText(u"Hello");
    click("cmdEncrypt");
    EXPECT_EQ(plainText(), EncryptToHex(u"Hello", u"secretx"));
}

// The command line's output is the digits and a line feed; a terminal copies a line break too.
TEST_F(WindowTest, decryptIgnoresWhiteSpaceAroundTheDigitsButNotInside)
{
    const std::u16string hex = EncryptToHex(u"Hello, world", u"secret");
    struct Case
    {
        const char* reason;
        std::u16string text;
        bool decrypts;
    };
    const Case cases[] = {
        {"a line break after", hex + u"\r\n", true},
        {"line breaks and blanks around", u"\r\n  \r\n" + hex + u" \t\r\n\r\n", true},
        {"a tab, a form feed and a vertical tab before", u"\t\f\v" + hex, true},
        {"lower-case digits and a line break", QString::fromStdU16String(hex).toLower().toStdU16String() + u"\r\n",
         true},
        {"a line break inside", hex.substr(0, 32) + u"\r\n" + hex.substr(32) + u"\r\n", false},
        {"a blank inside", hex.substr(0, 10) + u" " + hex.substr(10) + u" ", false},
        {"a byte-order mark and a no-break space before, an ideographic space after", u"\uFEFF\u00A0" + hex + u"\u3000",
         true},
        {"a no-break space inside", hex.substr(0, 10) + u"\u00A0" + hex.substr(10), false},
        {"white space alone", u" \r\n\t", false},
    };
    child<QLineEdit>("txtPassword")->setText(QStringLiteral("secret"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        child<PlainTextBox>("txtPlain")->setText(c.text);
        click("cmdDecrypt");
        EXPECT_EQ(plainText(), c.decrypts ? u"Hello, world" : c.text);
    }
    EXPECT_EQ(box.shown, 0);
}

// Pasted as a user pastes it: the command line's output, digits and a line feed.
TEST_F(WindowTest, decryptsTheCommandLinesOutputPasted)
{
    const std::u16string hex = EncryptToHex(u"Hello", u"secret");
    pasteInto(child<QWidget>("txtPlain"), hex + u"\n");
    ASSERT_EQ(plainText(), hex + u"\r\n");
    QTest::keyClicks(child<QWidget>("txtPassword"), "secret");
    click("cmdDecrypt");
    EXPECT_EQ(plainText(), u"Hello");
}

} // namespace
} // namespace zentrax::testing
