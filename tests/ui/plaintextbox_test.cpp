// SPDX-License-Identifier: MIT
// The text box's wrapping: at word boundaries for ordinary text, anywhere once a paragraph holds a run
// long enough to make word wrapping slow, whichever way the text arrives and leaves.
#include "linewrap.h"
#include "plaintext.h"
#include "plaintextbox.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>

namespace zentrax::testing {
namespace {

using linewrap::LongRun;

struct RunCase
{
    const char* name;
    std::u16string text;
    std::size_t longest;
};

TEST(LineWrap, measuresTheLongestRunBetweenBreakableSpaces)
{
    // clang-format off
    const RunCase cases[] = {
        {"empty",                      u"",                         0},
        {"words",                      u"the quick brown fox",      5},
        {"tab, LF, CR, LS, ideographic space break", u"ab\tcd\nef\rgh\u2028ij\u3000kl", 2},
        {"no-break spaces join",       u"ab\u00A0cd\u2007ef\u202Fgh", 11},
        {"spaces before punctuation still break", u" ! ! !",  1},
        {"Hangul without blanks",      std::u16string(40, u'\uAC00'), 40},
        {"stand-ins join",             u"ab\u2193cd",                5},
    };
    // clang-format on
    for (const RunCase& c : cases) {
        EXPECT_EQ(linewrap::longestRun(qtext(c.text)), c.longest) << c.name;
    }
    EXPECT_FALSE(
        linewrap::holdsLongRun(qtext(std::u16string(LongRun - 1, u'F') + u" " + std::u16string(LongRun - 1, u'F'))));
    EXPECT_TRUE(linewrap::holdsLongRun(qtext(u"ab " + std::u16string(LongRun, u'F'))));
    EXPECT_EQ(linewrap::modeFor(false), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(linewrap::modeFor(true), QTextOption::WrapAnywhere);
}

TEST(LineWrap, theRunOfAWrittenTextIsTheRunItShows)
{
    const std::u16string texts[] = {
        u"word word", u"aa\r\nbbb", u"aa\nbbb", u"a\rb\u2028c\u2029d", std::u16string(600, u'F'), u"x \r\n\r\n y"};
    QTextDocument document;
    for (const std::u16string& text : texts) {
        plaintext::write(document, text);
        std::size_t shown = 0;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            shown = std::max(shown, linewrap::longestRun(b.text()));
        }
        EXPECT_EQ(plaintext::longestShownRun(text), shown) << utext(qtext(text)).size();
    }
}

class TextBoxWrapping : public WindowTest
{
protected:
    PlainTextBox* box() const { return child<PlainTextBox>("txtPlain"); }
    QTextOption::WrapMode mode() const { return box()->document()->defaultTextOption().wrapMode(); }
};

std::u16string prose(std::size_t length)
{
    static const std::u16string words = u"Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
    std::u16string text;
    while (text.size() < length) {
        text += words;
    }
    text.resize(length);
    return text;
}

TEST_F(TextBoxWrapping, ciphertextWrapsAnywhereAndProseAtWordBoundaries)
{
    EXPECT_EQ(mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    box()->setText(std::u16string(4096, u'A'));
    EXPECT_EQ(mode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(box()->longRunParagraphs(), 1);
    box()->setText(prose(100000));
    EXPECT_EQ(mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(box()->longRunParagraphs(), 0);
}

TEST_F(TextBoxWrapping, aPressResultThatIsCiphertextWrapsAnywhere)
{
    pasteInto(box(), prose(400));
    QTest::keyClicks(child<QWidget>("txtPassword"), "pw");
    click("cmdEncrypt");
    EXPECT_GE(plainText().size(), LongRun);
    EXPECT_EQ(mode(), QTextOption::WrapAnywhere);
    click("cmdDecrypt");
    EXPECT_EQ(mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST_F(TextBoxWrapping, followsTypingPastingAndDeleting)
{
    pasteInto(box(), prose(2000) + u"\r\n" + prose(2000));
    EXPECT_EQ(mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

    // Typed one character at a time: a run of LongRun - 1 is still short, one more makes it long.
    QTest::keyClick(box(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box(), Qt::Key_Return);
    QTest::keyClicks(box(), QString(static_cast<qsizetype>(LongRun - 1), u'x'));
    EXPECT_EQ(mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTest::keyClicks(box(), "x");
    EXPECT_EQ(mode(), QTextOption::WrapAnywhere);
    // A blank in the middle splits the run.
    QTextCursor cursor = box()->textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 100);
    box()->setTextCursor(cursor);
    QTest::keyClick(box(), Qt::Key_Space);
    EXPECT_EQ(mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTest::keyClick(box(), Qt::Key_Backspace);
    EXPECT_EQ(mode(), QTextOption::WrapAnywhere);

    // Pasting a long run into the middle of a prose paragraph; then deleting that paragraph.
    cursor.setPosition(10);
    box()->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(QString(5000, u'7'));
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box()->longRunParagraphs(), 2);
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    box()->setTextCursor(cursor);
    QTest::keyClick(box(), Qt::Key_Delete);
    EXPECT_EQ(box()->longRunParagraphs(), 1);
    EXPECT_EQ(mode(), QTextOption::WrapAnywhere);
    QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box()->longRunParagraphs(), 2);

    QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box(), Qt::Key_Delete);
    EXPECT_EQ(box()->longRunParagraphs(), 0);
    EXPECT_EQ(mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST_F(TextBoxWrapping, standInsCountAsPartOfTheRun)
{
    // 300 + 1 + 300 code units shown without a break between them.
    box()->setText(std::u16string(300, u'a') + u"\n" + std::u16string(300, u'b'));
    EXPECT_EQ(mode(), QTextOption::WrapAnywhere);
    box()->setText(std::u16string(300, u'a') + u"\r\n" + std::u16string(300, u'b'));
    EXPECT_EQ(mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

} // namespace
} // namespace zentrax::testing
