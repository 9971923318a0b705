// SPDX-License-Identifier: MIT
// The window's large text box: plain text of any length, read and written exactly (plaintext.h),
// wrapped so that laying it out stays linear in its length (linewrap.h).
#pragma once

#include <QPlainTextEdit>

#include <memory>
#include <string>
#include <string_view>

namespace zentrax {

class PlainTextBox final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit PlainTextBox(QWidget* parent = nullptr);

    // The whole content as the codec's text, each line break as CR LF.
    [[nodiscard]] std::u16string text() const;

    // Replaces the whole content by text, leaving no undo step and the caret at the start.
    void setText(std::u16string_view text);

    // How many paragraphs hold a run of at least linewrap::LongRun code units without a breakable
    // space; the box wraps anywhere while there is one.
    [[nodiscard]] int longRunParagraphs() const noexcept { return *m_longRunParagraphs; }

protected:
    // Copy and drag carry the selected text exactly, line breaks as the platform's clipboard has them.
    QMimeData* createMimeDataFromSelection() const override;
    // Paste and drop insert the text as plain text, replacing the selection, as one undo step. A text
    // that will make the box wrap anywhere gets that mode before it is inserted, so it is laid out once.
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Connected to QTextDocument::contentsChange: marks the paragraphs the change touched that hold a
    // long run and chooses the wrap mode.
    void handleContentsChange(int position, int charsRemoved, int charsAdded);
    void dropStandInFormat();
    void chooseWrapMode();

    // Shared with the marks on the paragraphs, which count themselves out when Qt deletes them,
    // possibly after the box's own members are gone.
    std::shared_ptr<int> m_longRunParagraphs = std::make_shared<int>(0);
};

} // namespace zentrax
