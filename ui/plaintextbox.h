// SPDX-License-Identifier: MIT
// The window's large text box: plain text of any length, read and written exactly (plaintext.h),
// wrapped paragraph by paragraph so that laying it out stays linear in its length (linewrap.h,
// paragraphwraplayout.h).
#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace zentrax {

class ParagraphWrapLayout;

class PlainTextBox final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit PlainTextBox(QWidget* parent = nullptr);

    // The whole content as the codec's text, each line break as CR LF.
    [[nodiscard]] std::u16string text() const;

    // Replaces the whole content by text, leaving no undo step and the caret at the start. When memory
    // runs out, throws std::bad_alloc: before the content changes, as a rule (the room text needs is
    // asked for first), else once previous, the content as it was, is back in the box.
    void setText(std::u16string_view text, std::u16string_view previous = {});

    // How many paragraphs hold a run of at least linewrap::LongRun code units without a breakable
    // space; those wrap anywhere, the others at word boundaries.
    [[nodiscard]] int longRunParagraphs() const noexcept;

protected:
    // Copy and drag carry the selected text exactly, line breaks as the platform's clipboard has them.
    QMimeData* createMimeDataFromSelection() const override;
    // Paste and drop insert the text as plain text, replacing the selection, as one undo step.
    void insertFromMimeData(const QMimeData* source) override;

private:
    void fill(std::u16string_view text);
    void dropStandInFormat();

    ParagraphWrapLayout* m_layout; // owned by the document
};

} // namespace zentrax
