// SPDX-License-Identifier: MIT
// The text box's text: what a written text shows, that it reads back exactly, and how typed, pasted
// and copied text reads.
#include "tests/ui/windowfixture.h"
#include "ui/plaintext.h"
#include "ui/plaintextbox.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextDocumentLayout>
#include <QRawFont>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace zentrax::testing {
namespace {

using namespace std::string_literals;

struct TextCase
{
    const char* name;
    std::u16string text;
    std::vector<std::u16string> shown; // the paragraphs the box shows
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// place of the object's bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

// A block's text leaves out its separator, so a blank line gives an empty string, and an empty
// document, which still has one block, gives a single empty entry.
std::vector<std::u16string> paragraphs(const QTextDocument& document)
{
    std::vector<std::u16string> out;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        out.push_back(utext(b.text()));
    }
    return out;
}

class WrittenText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(WrittenText, showsItsParagraphsAndReadsBackExactly)
{
    const TextCase& c = GetParam();
    QTextDocument document;
    // The layout is a child of the document, which deletes it.
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    plaintext::write(document, c.text);
    // The two checks complement each other: for a, LF, b the first wants a down arrow in the
    // middle, and the second wants the LF back in its place.
    EXPECT_EQ(paragraphs(document), c.shown);
    EXPECT_EQ(plaintext::read(document), c.text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, WrittenText, ::testing::Values(
    TextCase{"empty", u"", {u""}},
    TextCase{"ascii", u"Hello, world.", {u"Hello, world."}},
    TextCase{"noBreakSpaceTabAndNul", u"a\u00A0b\tc\0d"s, {u"a\u00A0b\tc\0d"s}},
    TextCase{"outsideTheBmp", u"x\U0001F600y", {u"x\U0001F600y"}},
    TextCase{"loneSurrogates", u"\xD800" u"a\xDC00"s, {u"\xD800" u"a\xDC00"s}},
    TextCase{"byteOrderMarks", u"\uFEFFab\uFFFE", {u"\uFEFFab\uFFFE"}},
    TextCase{"otherSpacesAndControls", u"a\vb\fc\u0085d\u2007e\u202Ff\uFFFC", {u"a\vb\fc\u0085d\u2007e\u202Ff\uFFFC"}},
    TextCase{"standInCharactersAsThemselves", u"\u2193\u2190\u00B6\u21B5\uFFFD", {u"\u2193\u2190\u00B6\u21B5\uFFFD"}},
    TextCase{"crLf", u"one\r\ntwo", {u"one", u"two"}},
    TextCase{"crLfAtBothEnds", u"\r\nx\r\n", {u"", u"x", u""}},
    TextCase{"onlyCrLf", u"\r\n", {u"", u""}},
    TextCase{"blankLines", u"a\r\n\r\n\r\nb", {u"a", u"", u"", u"b"}},
    TextCase{"loneLf", u"a\nb", {u"a\u2193b"}},
    TextCase{"loneCr", u"a\rb", {u"a\u2190b"}},
    TextCase{"crThenCrLf", u"a\r\r\nb", {u"a\u2190", u"b"}},
    TextCase{"lfCr", u"a\n\rb", {u"a\u2193\u2190b"}},
    TextCase{"crLfLf", u"a\r\n\nb", {u"a", u"\u2193b"}},
    TextCase{"lineSeparator", u"a\u2028b", {u"a\u21B5b"}},
    TextCase{"paragraphSeparator", u"a\u2029b", {u"a\u00B6b"}},
    TextCase{"frameMarks", u"a\uFDD0b\uFDD1c", {u"a\uFFFDb\uFFFDc"}},
    TextCase{"standInsNextToTheirCharacters", u"\n\u2193\r\u2190", {u"\u2193\u2193\u2190\u2190"}},
    TextCase{"onlyBreakCharacters", u"\n\r\u2028\u2029", {u"\u2193\u2190\u21B5\u00B6"}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(WrittenText, anyMixOfTrickyCodeUnitsReadsBackExactly)
{
    const std::u16string alphabet =
        u"a \t\r\n\u2028\u2029\uFDD0\uFDD1\u00A0\u2193\u2190\u00B6\u21B5\uFFFD\xD800\xDC00"s + std::u16string(1, u'\0');
    // The fixed seed gives the same 1000 texts on each run, so a failing case number can be
    // repeated.
    std::mt19937 random(20240601);
    QTextDocument document;
    for (int i = 0; i < 1000; ++i) {
        // Lengths run from 0 to 23, so an empty text can occur too. The filler is then replaced
        // unit by unit.
        std::u16string text(random() % 24, u'a');
        for (char16_t& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        plaintext::write(document, text);
        ASSERT_EQ(plaintext::read(document), text) << "case " << i;
    }
}

TEST(WrittenText, aPartReadsWithTheLineBreakAsked)
{
    QTextDocument document;
    plaintext::write(document, u"ab\r\nc\nd\r\ne");
    // Shown as "ab" / "c↓d" / "e"; positions: a0 b1 |2 c3 ↓4 d5 |6 e7.
    EXPECT_EQ(plaintext::read(document, 1, 5, u"\n"), u"b\nc\n");
    EXPECT_EQ(plaintext::read(document, 2, 3, u"\r\n"), u"\r\n");
    EXPECT_EQ(plaintext::read(document, 4, 8, u"|"), u"\nd|e");
    EXPECT_EQ(plaintext::read(document, 3, 3, u"\n"), u"");
}

// ---- the box, as a user types, pastes, edits and copies ----

class TextBoxEditing : public WindowTest
{
protected:
    PlainTextBox* box() const { return child<PlainTextBox>("txtPlain"); }
};

TEST_F(TextBoxEditing, typedLineBreaksReadAsCrLf)
{
    QTest::keyClicks(box(), "ab");
    QTest::keyClick(box(), Qt::Key_Return);
    QTest::keyClicks(box(), "cd");
    QTest::keyClick(box(), Qt::Key_Return, Qt::ShiftModifier); // a line separator in Qt
    QTest::keyClicks(box(), "ef");
    // Typed, a line separator counts as a line break, unlike a U+2028 given to plaintext::write,
    // which reads back as itself.
    EXPECT_EQ(box()->text(), u"ab\r\ncd\r\nef");
}

TEST_F(TextBoxEditing, pastedLineBreaksOfEveryKindReadAsCrLf)
{
    pasteInto(box(), u"1\n2\r3\r\n4\u20295\u20286\u00A0\t7");
    // Each kind of break gives exactly one CR LF, the pasted CR LF included, while the no-break
    // space and the tab come through unchanged.
    EXPECT_EQ(box()->text(), u"1\r\n2\r\n3\r\n4\r\n5\r\n6\u00A0\t7");
}

// A font without a glyph for a stand-in draws the same empty box for all of them.
TEST_F(TextBoxEditing, everyStandInDrawsAsItsOwnVisibleGlyphInTheBoxFont)
{
    const QRawFont font = QRawFont::fromFont(box()->font());
    ASSERT_TRUE(font.isValid());
    SCOPED_TRACE(font.familyName().toStdString());
    std::set<quint32> glyphs;
    for (const char16_t c : {u'\r', u'\n', u'\u2028', u'\u2029', u'\uFDD0'}) {
        const QChar shown(plaintext::shownAs(c));
        SCOPED_TRACE(static_cast<int>(shown.unicode()));
        ASSERT_NE(shown.unicode(), c);
        EXPECT_TRUE(font.supportsCharacter(shown));
        const QList<quint32> glyph = font.glyphIndexesForString(QString(shown));
        ASSERT_EQ(glyph.size(), 1);
        EXPECT_NE(glyph[0], 0u) << "the missing-glyph box";
        EXPECT_FALSE(font.boundingRect(glyph[0]).isEmpty()) << "draws nothing";
        // insert reports false when the set already holds that glyph index.
        EXPECT_TRUE(glyphs.insert(glyph[0]).second) << "looks like another stand-in";
    }
}

TEST_F(TextBoxEditing, textTypedAfterAStandInReadsAsTyped)
{
    box()->setText(u"a\nb");
    QTextCursor cursor = box()->textCursor();
    cursor.setPosition(2); // after the stand-in for LF
    box()->setTextCursor(cursor);
    typeText(box(), u"x\u2193");
    EXPECT_EQ(box()->text(), u"a\nx\u2193b");
}

TEST_F(TextBoxEditing, aDeletedStandInIsGoneAndUndoBringsItBack)
{
    box()->setText(u"a\nb");
    QTextCursor cursor = box()->textCursor();
    cursor.setPosition(2);
    box()->setTextCursor(cursor);
    QTest::keyClick(box(), Qt::Key_Backspace);
    EXPECT_EQ(box()->text(), u"ab");
    QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box()->text(), u"a\nb");
    QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box()->text(), u"a\nb") << "setting the text left an undo step";
}

TEST_F(TextBoxEditing, copyCarriesTheExactTextWithTheClipboardsLineBreaks)
{
    box()->setText(u"a\u00A0b\r\nc\nd\u2029\U0001F600");
    QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(utext(QGuiApplication::clipboard()->text()), u"a\u00A0b\nc\nd\u2029\U0001F600");

    // Pasted back, the clipboard's line feeds become line breaks.
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    // The clipboard does not tell a lone LF from a line break, so the LF after c comes back as CR
    // LF, and so does U+2029.
    EXPECT_EQ(box()->text(), u"a\u00A0b\r\nc\r\nd\r\n\U0001F600");
}

TEST_F(TextBoxEditing, settingTextPutsTheCaretAtTheStart)
{
    box()->setText(u"first\r\nsecond");
    EXPECT_EQ(box()->textCursor().position(), 0);
    // A caret moved to 0 with its anchor left behind would pass the position check and still hold
    // a selection.
    EXPECT_FALSE(box()->textCursor().hasSelection());
}

} // namespace
} // namespace zentrax::testing
