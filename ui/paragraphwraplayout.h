// SPDX-License-Identifier: MIT
// The text box's layout: each paragraph wraps in the mode of its own text (linewrap.h), so a paragraph
// that holds a long run wraps anywhere while the words of every other paragraph stay whole.
#pragma once

#include <QPlainTextDocumentLayout>

#include <memory>

namespace zentrax {

// A QPlainTextDocumentLayout (so a QPlainTextEdit takes it) that lays a paragraph holding a long run
// out with linewrap::modeFor(true) and every other paragraph with the document's default text option.
// Laying a document out stays linear in its length. The paragraphs are measured as the document
// changes; the document's default text option is the same before and after every call.
class ParagraphWrapLayout final : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit ParagraphWrapLayout(QTextDocument* document);

    // How many paragraphs hold a long run.
    [[nodiscard]] int longRunParagraphs() const noexcept { return *m_longRunParagraphs; }

    // Lays block out first if it is not laid out yet, in its paragraph's mode.
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    // Measures the paragraphs the change touched and, like the base class, lays out at once a
    // paragraph changed within itself, in its paragraph's mode.
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    class WrapAnywhere;

    void measureParagraphs(int from, int charsAdded);

    // Shared with the marks on the paragraphs, which count themselves out when Qt deletes them,
    // possibly after the layout is gone.
    std::shared_ptr<int> m_longRunParagraphs = std::make_shared<int>(0);
    // Set while this layout changes the document's default text option itself.
    mutable bool m_switchingMode = false;
};

} // namespace zentrax
