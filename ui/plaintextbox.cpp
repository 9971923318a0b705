// SPDX-License-Identifier: MIT
#include "ui/plaintextbox.h"

#include "ui/linewrap.h"
#include "ui/paragraphwraplayout.h"
#include "ui/plaintext.h"

#include <QMimeData>
#include <QTextDocument>

#include <algorithm>
#include <new>

namespace zentrax {

namespace {

// Bytes the box takes for a character of a text it holds: the text itself (two bytes) and the
// document's bookkeeping, with room to spare.
constexpr std::size_t TextBytesPerCharacter = 8;
// Bytes Qt's layout takes for a character of a paragraph, at most: chosen with the window's memory-fault
// test (tests/ui/memory_test.cpp), under which Qt 6.4 crashed laying out 4,000,064 digits with less.
constexpr std::size_t LayoutBytesPerCharacter = 8;

// Qt does not check its allocations while it lays a paragraph out, and lays a paragraph out whole: when
// memory runs out there it crashes. So the room text will take in the box, with the layout of its
// longest paragraph (paragraphs end at CR LF, plaintext.h), is asked for and given back before the box
// changes; std::bad_alloc when there is none.
void requireRoomFor(std::u16string_view text)
{
    std::size_t longest = 0;
    std::size_t start = 0;
    for (std::size_t end = text.find(u"\r\n"); start <= text.size(); end = text.find(u"\r\n", start)) {
        longest = std::max(longest, (end == std::u16string_view::npos ? text.size() : end) - start);
        if (end == std::u16string_view::npos) {
            break;
        }
        start = end + 2;
    }
    void* room = ::operator new(text.size() * TextBytesPerCharacter + longest * LayoutBytesPerCharacter);
    // Claims to use the block, so the compiler cannot drop the allocation as unused.
    __asm__ __volatile__("" : : "r"(room) : "memory");
    ::operator delete(room);
}

} // namespace

PlainTextBox::PlainTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    // The box's own document, with the layout that wraps each paragraph in the mode of its text.
    auto* doc = new QTextDocument(this);
    m_layout = new ParagraphWrapLayout(doc);
    doc->setDocumentLayout(m_layout);
    setDocument(doc);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(linewrap::modeFor(false)); // every paragraph without a long run
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &PlainTextBox::dropStandInFormat);
}

int PlainTextBox::longRunParagraphs() const noexcept
{
    return m_layout->longRunParagraphs();
}

std::u16string PlainTextBox::text() const
{
    return plaintext::read(*document());
}

void PlainTextBox::setText(std::u16string_view text, std::u16string_view previous)
{
    requireRoomFor(text);
    try {
        fill(text);
    } catch (...) {
        fill(previous);
        throw;
    }
}

void PlainTextBox::fill(std::u16string_view text)
{
    QTextDocument& doc = *document();
    doc.setUndoRedoEnabled(false);
    doc.clear();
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
    // paragraph break.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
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
