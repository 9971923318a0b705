// SPDX-License-Identifier: MIT
#include "plaintextbox.h"

#include "linewrap.h"
#include "plaintext.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace zentrax {

namespace {

// Marks a paragraph that holds a long run. The document owns it and deletes it with the paragraph
// (or when the mark is replaced), so the count always equals the marked paragraphs.
class LongRunMark final : public QTextBlockUserData
{
public:
    explicit LongRunMark(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
    ~LongRunMark() override { --*m_count; }
    LongRunMark(const LongRunMark&) = delete;
    LongRunMark& operator=(const LongRunMark&) = delete;

private:
    std::shared_ptr<int> m_count;
};

} // namespace

PlainTextBox::PlainTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(linewrap::modeFor(false)); // empty, so no long run
    // Qt sends contentsChange before the layout hears of the change, so the wrap mode is chosen
    // before the new text is laid out.
    connect(document(), &QTextDocument::contentsChange, this, &PlainTextBox::handleContentsChange);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &PlainTextBox::dropStandInFormat);
}

std::u16string PlainTextBox::text() const
{
    return plaintext::read(*document());
}

void PlainTextBox::setText(std::u16string_view text)
{
    QTextDocument& doc = *document();
    doc.setUndoRedoEnabled(false);
    // Emptied first and given the new text's wrap mode before it holds the text: the old text is not
    // laid out again under a mode chosen for the new one, and the new one is laid out once.
    doc.clear();
    setWordWrapMode(linewrap::modeFor(linewrap::isLongRun(plaintext::longestShownRun(text, linewrap::LongRun))));
    plaintext::write(doc, text);
    doc.setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
}

QMimeData* PlainTextBox::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    const std::u16string text = plaintext::read(*document(), cursor.selectionStart(), cursor.selectionEnd(), u"\n");
    auto* data = new QMimeData;
    data->setText(QStringView(text).toString());
    return data;
}

void PlainTextBox::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    if (text.isEmpty()) {
        return; // Qt's paste of an empty text leaves the selection in place too
    }
    // The same edit as Qt's own paste, without its copy of the text into a document fragment: the
    // inserted text takes the caret's character format and each CR LF, CR, LF and U+2029 becomes a
    // paragraph break. Changing the wrap mode lays the whole document out again at once, and Qt lays
    // the inserted text out when the edit ends; the mode is therefore changed inside the edit, after
    // the selection is gone and before the text is in. The inserted text alone can only tell that the
    // box will hold a long run; handleContentsChange() has the last word, for runs that join across
    // the insertion's ends and for the rest of the document.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (linewrap::holdsLongRun(text)) {
        setWordWrapMode(linewrap::modeFor(true));
    }
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void PlainTextBox::handleContentsChange(int position, int /*charsRemoved*/, int charsAdded)
{
    const QTextDocument& doc = *document();
    const int last = std::clamp(position + charsAdded, 0, std::max(0, doc.characterCount() - 1));
    const QTextBlock end = doc.findBlock(last);
    for (QTextBlock block = doc.findBlock(position); block.isValid(); block = block.next()) {
        const bool longRun =
            block.length() > static_cast<int>(linewrap::LongRun) && linewrap::holdsLongRun(block.text());
        if (longRun != (block.userData() != nullptr)) {
            block.setUserData(longRun ? new LongRunMark(m_longRunParagraphs) : nullptr);
            // Qt frees a paragraph's glyphs and character attributes after laying it out and after
            // each paint, and finding the caret's x (every caret blink, every ensureCursorVisible)
            // then computes the attributes of the whole paragraph again: 0.2 s for 4,000,000 digits.
            // A long-run paragraph keeps them instead; short paragraphs are cheap to redo.
            block.layout()->setCacheEnabled(longRun);
        }
        if (block == end) {
            break;
        }
    }
    chooseWrapMode();
}

void PlainTextBox::chooseWrapMode()
{
    const QTextOption::WrapMode mode = linewrap::modeFor(*m_longRunParagraphs > 0);
    if (wordWrapMode() != mode) {
        setWordWrapMode(mode);
    }
}

void PlainTextBox::dropStandInFormat()
{
    // Text typed at the caret takes the format of the character before it; after a stand-in that
    // would be the stand-in's format. A selection keeps its format, or the change would apply to it.
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && cursor.charFormat().hasProperty(plaintext::StandInProperty)) {
        setCurrentCharFormat(QTextCharFormat());
    }
}

} // namespace zentrax
