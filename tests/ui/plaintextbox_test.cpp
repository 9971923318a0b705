// SPDX-License-Identifier: MIT
// The text box's wrapping: at word boundaries for ordinary text, anywhere once a paragraph holds a run
// long enough to make word wrapping slow, whichever way the text arrives and leaves.
#include "tests/ui/windowfixture.h"
#include "ui/linewrap.h"
#include "ui/plaintext.h"
#include "ui/plaintextbox.h"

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
        linewrap::textHasLongRun(qtext(std::u16string(LongRun - 1, u'F') + u" " + std::u16string(LongRun - 1, u'F'))));
    EXPECT_TRUE(linewrap::textHasLongRun(qtext(u"ab " + std::u16string(LongRun, u'F'))));
    EXPECT_EQ(linewrap::modeFor(false), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(linewrap::modeFor(true), QTextOption::WrapAnywhere);
}

class TextBoxWrapping : public WindowTest
{
protected:
    PlainTextBox* box() const { return child<PlainTextBox>("txtPlain"); }

    // The wrap mode paragraph number n is laid out in (laid out first if it is not yet). The document's
    // own mode, for every paragraph without a long run, never changes.
    QTextOption::WrapMode modeOf(int n) const
    {
        const QTextDocument& doc = *box()->document();
        EXPECT_EQ(doc.defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QTextBlock block = doc.findBlockByNumber(n);
        EXPECT_TRUE(block.isValid()) << "no paragraph " << n;
        doc.documentLayout()->blockBoundingRect(block);
        EXPECT_GT(block.layout()->lineCount(), 0);
        return block.layout()->textOption().wrapMode();
    }

    // The lines of paragraph n as laid out, each as its text.
    std::vector<QString> linesOf(int n) const
    {
        const QTextBlock block = box()->document()->findBlockByNumber(n);
        box()->document()->documentLayout()->blockBoundingRect(block);
        std::vector<QString> lines;
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            lines.push_back(block.text().mid(line.textStart(), line.textLength()));
        }
        return lines;
    }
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

constexpr auto WordBoundaries = QTextOption::WrapAtWordBoundaryOrAnywhere;
constexpr auto Anywhere = QTextOption::WrapAnywhere;

TEST_F(TextBoxWrapping, ciphertextWrapsAnywhereAndProseAtWordBoundaries)
{
    box()->setText(std::u16string(4096, u'A'));
    EXPECT_EQ(modeOf(0), Anywhere);
    EXPECT_EQ(box()->longRunParagraphs(), 1);
    box()->setText(prose(100000));
    EXPECT_EQ(modeOf(0), WordBoundaries);
    EXPECT_EQ(box()->longRunParagraphs(), 0);
}

// A paragraph that holds a long run wraps anywhere; the words of the paragraphs around it stay whole,
// also once the box lays everything out again for another font.
TEST_F(TextBoxWrapping, onlyTheLongRunsParagraphWrapsAnywhere)
{
    box()->setText(prose(3000) + u"\r\n" + std::u16string(4096, u'7') + u"\r\n" + prose(3000));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as set" : "in a larger font");
        for (const int n : {0, 2}) {
            EXPECT_EQ(modeOf(n), WordBoundaries) << "paragraph " << n;
            const std::vector<QString> lines = linesOf(n);
            ASSERT_GT(lines.size(), 10u);
            for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
                EXPECT_TRUE(lines[i].endsWith(u' ')) << "paragraph " << n << ", line " << i << " ends mid-word: \""
                                                     << lines[i].right(12).toStdString() << "\"";
            }
        }
        EXPECT_EQ(modeOf(1), Anywhere);
        EXPECT_GT(linesOf(1).size(), 10u) << "the long run does not wrap";
        QFont larger = box()->font();
        larger.setPointSizeF(larger.pointSizeF() * 1.5);
        box()->setFont(larger);
    }
    EXPECT_EQ(box()->longRunParagraphs(), 1);
}

TEST_F(TextBoxWrapping, aPressResultThatIsCiphertextWrapsAnywhere)
{
    pasteInto(box(), prose(400));
    QTest::keyClicks(child<QWidget>("txtPassword"), "pw");
    click("cmdEncrypt");
    EXPECT_GE(plainText().size(), LongRun);
    EXPECT_EQ(modeOf(0), Anywhere);
    click("cmdDecrypt");
    EXPECT_EQ(modeOf(0), WordBoundaries);
}

TEST_F(TextBoxWrapping, followsTypingPastingAndDeleting)
{
    pasteInto(box(), prose(2000) + u"\r\n" + prose(2000));
    EXPECT_EQ(modeOf(0), WordBoundaries);

    // Typed one character at a time into a third paragraph: a run of LongRun - 1 is still short, one
    // more makes it long; the other paragraphs keep their mode.
    QTest::keyClick(box(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box(), Qt::Key_Return);
    QTest::keyClicks(box(), QString(static_cast<qsizetype>(LongRun - 1), u'x'));
    EXPECT_EQ(modeOf(2), WordBoundaries);
    QTest::keyClicks(box(), "x");
    EXPECT_EQ(modeOf(2), Anywhere);
    EXPECT_EQ(modeOf(0), WordBoundaries);
    EXPECT_EQ(modeOf(1), WordBoundaries);
    // A blank in the middle splits the run.
    QTextCursor cursor = box()->textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 100);
    box()->setTextCursor(cursor);
    QTest::keyClick(box(), Qt::Key_Space);
    EXPECT_EQ(modeOf(2), WordBoundaries);
    QTest::keyClick(box(), Qt::Key_Backspace);
    EXPECT_EQ(modeOf(2), Anywhere);

    // Pasting a long run into the middle of a prose paragraph; then deleting the typed paragraph.
    cursor.setPosition(10);
    box()->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(QString(5000, u'7'));
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box()->longRunParagraphs(), 2);
    EXPECT_EQ(modeOf(0), Anywhere);
    EXPECT_EQ(modeOf(1), WordBoundaries);
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    box()->setTextCursor(cursor);
    QTest::keyClick(box(), Qt::Key_Delete);
    EXPECT_EQ(box()->longRunParagraphs(), 1);
    EXPECT_EQ(modeOf(2), WordBoundaries) << "the emptied paragraph";
    QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box()->longRunParagraphs(), 2);
    EXPECT_EQ(modeOf(2), Anywhere);

    QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box(), Qt::Key_Delete);
    EXPECT_EQ(box()->longRunParagraphs(), 0);
    EXPECT_EQ(modeOf(0), WordBoundaries);
}

TEST_F(TextBoxWrapping, standInsCountAsPartOfTheRun)
{
    // 300 + 1 + 300 code units shown without a break between them.
    box()->setText(std::u16string(300, u'a') + u"\n" + std::u16string(300, u'b'));
    EXPECT_EQ(modeOf(0), Anywhere);
    box()->setText(std::u16string(300, u'a') + u"\r\n" + std::u16string(300, u'b'));
    EXPECT_EQ(modeOf(0), WordBoundaries);
    EXPECT_EQ(modeOf(1), WordBoundaries);
}

} // namespace
} // namespace zentrax::testing
