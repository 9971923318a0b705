// SPDX-License-Identifier: MIT
// The password box keeps the first line of what is pasted or dropped into it, and typing is unchanged.
#include "codec/modaes.h"
#include "tests/ui/windowfixture.h"
#include "ui/firstlinevalidator.h"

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

// Checks how the password box treats line breaks and overlong text, driving it in the window
// through the clipboard, a drop, direct insertion and key events, and then calling the validator
// by itself. Each table row puts the box into a known state, applies one paste and compares what
// is left. One test carries a pasted password on through encryption, to show that the line break
// never reaches the key.
struct PasteCase
{
    const char* name;
    std::u16string before;
    // With a selectLength of 0 this is just the caret position. In the row over a selection, 1 and
    // 2 select the bc of abcd, which the paste replaces.
    int selectFrom;
    int selectLength;
    std::u16string pasted;
    std::u16string after;
    // Where the caret must end up: right after the inserted part, so XY pasted at 2 leaves it at
    // 4.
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
        // Must follow setText, which moves the caret to the end and drops any selection.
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
    // A drop is preceded by an enter event, as in a real drag. sendEvent returns only when the
    // event has been handled, so the events and their data can live on the stack.
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
    EXPECT_EQ(box->text(), "pw");

    box->clear();
    // No clipboard or dragged data is involved here, so the rule has to hold for inserted text as
    // such.
    box->insert(QStringLiteral("pw\rrest"));
    EXPECT_EQ(box->text(), "pw");
}

TEST_F(PasswordPasteTest, aPastedPasswordWithItsLineBreakIsTheTypedPassword)
{
    QTest::keyClicks(child<QWidget>("txtPlain"), "Hello");
    pasteInto(password(), u"secret\r\n");
    click("cmdEncrypt");
    // The expected text is made with the bare password, so a CR or LF left in the key would show
    // as a different ciphertext.
    EXPECT_EQ(plainText(), modAES::EncryptToHex(u"Hello", u"secret"));
    EXPECT_EQ(password()->text(), "secret");
}

TEST_F(PasswordPasteTest, typingIsUnchanged)
{
    QLineEdit* box = password();
    typeText(box, u"p\u00E4ss w\u00F6rd\U0001F511");
    // Neither key may add a character to the box or change what was typed.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(box, key);
    }
    EXPECT_EQ(utext(box->text()), u"p\u00E4ss w\u00F6rd\U0001F511");
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(utext(box->text()), u"") << "the typing is one undo step, as before";
}

// A pasted or typed password stops at 32767 characters, the classic limit of a one-line box; what is
// cut is the end, and the first line rule still holds inside what is kept.
TEST_F(PasswordPasteTest, keepsAtMost32767Characters)
{
    constexpr std::size_t Cap = 32767;
    std::u16string huge(4 * 1024 * 1024, u'p');
    // Every seventh unit gets a letter that depends on its index: a at 0, h at 7, o at 14, v at
    // 21, then c at 28, where the remainder wraps.
    for (std::size_t i = 0; i < huge.size(); i += 7) {
        huge[i] = u'a' + static_cast<char16_t>(i % 26); // a cut anywhere else would show
    }
    const std::u16string lineThenHuge = u"first\n" + huge;
    struct Row
    {
        const char* name;
        // Refers to huge and lineThenHuge without copying millions of units. In the rows that use
        // substr, the braces of the aggregate bind the temporary here and extend its life to that
        // of rows.
        const std::u16string& pasted;
        std::u16string kept;
    };
    const Row rows[] = {
        {"a paste of 4 Mi characters keeps its first 32767", huge, huge.substr(0, Cap)},
        {"a paste one past the limit", huge.substr(0, Cap + 1), huge.substr(0, Cap)},
        {"a paste of exactly the limit is whole", huge.substr(0, Cap), huge.substr(0, Cap)},
        {"the first line of a long paste", lineThenHuge, u"first"},
    };
    QLineEdit* box = password();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        box->clear();
        pasteInto(box, row.pasted);
        EXPECT_EQ(utext(box->text()), row.kept);
    }
    // The box starts exactly full with the caret at the end, so each of the three keys would go
    // past the limit.
    box->setText(qtext(huge.substr(0, Cap)));
    QTest::keyClicks(box, "xyz");
    EXPECT_EQ(static_cast<std::size_t>(box->text().size()), Cap) << "typing past the limit";
}

TEST(FirstLineValidator, leavesNoLineBreakWhereverTheCaretIs)
{
    const FirstLineValidator validator;
    for (int caret = 0; caret <= 7; ++caret) {
        // Text and caret are made anew on each pass, because validate takes both by reference and
        // may rewrite them.
        QString text = QStringLiteral("ab\ncd\ref");
        int pos = caret;
        EXPECT_EQ(validator.validate(text, pos), QValidator::Acceptable);
        EXPECT_FALSE(text.contains(u'\n') || text.contains(u'\r')) << "caret " << caret << ": " << qPrintable(text);
        EXPECT_TRUE(text.startsWith(QStringLiteral("ab")));
        // Wherever the caret began, from 0 to 7, it must land just after ab, the end of the first
        // line.
        EXPECT_EQ(pos, 2);
    }
}

} // namespace
} // namespace zentrax::testing
