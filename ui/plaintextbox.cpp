// SPDX-License-Identifier: MIT
#include "plaintextbox.h"

#include "linewrap.h"
#include "paragraphwraplayout.h"
#include "plaintext.h"

#include <QMimeData>
#include <QTextDocument>

namespace zentrax {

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

void PlainTextBox::setText(std::u16string_view text)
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
