// SPDX-License-Identifier: MIT
#include "ui/paragraphwraplayout.h"

#include "ui/linewrap.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <utility>

// Implementation notes
//
// QPlainTextDocumentLayout lays every paragraph out with the document's default text option, so one
// wrap mode for the whole document, and it does so in two places only: in documentChanged(), for a
// change within one paragraph, and in blockBoundingRect(), for any paragraph not laid out yet (every
// other road, painting and finding the caret included, asks blockBoundingRect() first). Both are
// virtual. Around the base class's call, for a paragraph that holds a long run, WrapAnywhere makes
// the default option's wrap mode linewrap::modeFor(true) and then puts the option back. Setting the
// default option makes the document call documentChanged() for the whole text; this layout ignores
// that call, since no text changed and every paragraph's layout still holds. A paragraph keeps the
// mode it was laid out in until Qt lays it out again, which it does only after it changed or the
// layout's width or the document's font or option did.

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

// Whether the paragraph carries the mark: what was measured when it last changed, read without measuring.
bool markedLongRun(const QTextBlock& block)
{
    return dynamic_cast<const LongRunMark*>(block.userData()) != nullptr;
}

} // namespace

// The document's default wrap mode made linewrap::modeFor(true) for the object's lifetime.
class ParagraphWrapLayout::WrapAnywhere
{
public:
    explicit WrapAnywhere(const ParagraphWrapLayout& layout)
        : m_layout(layout), m_saved(layout.document()->defaultTextOption())
    {
        QTextOption anywhere = m_saved;
        anywhere.setWrapMode(linewrap::modeFor(true));
        set(anywhere);
    }
    ~WrapAnywhere() { set(m_saved); }
    WrapAnywhere(const WrapAnywhere&) = delete;
    WrapAnywhere& operator=(const WrapAnywhere&) = delete;

private:
    void set(const QTextOption& option)
    {
        m_layout.m_switchingMode = true;
        m_layout.document()->setDefaultTextOption(option);
        m_layout.m_switchingMode = false;
    }

    const ParagraphWrapLayout& m_layout;
    QTextOption m_saved;
};

ParagraphWrapLayout::ParagraphWrapLayout(QTextDocument* document) : QPlainTextDocumentLayout(document)
{
    measureParagraphs(0, document->characterCount());
}

QRectF ParagraphWrapLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (block.isValid() && block.layout()->lineCount() == 0 && markedLongRun(block)) {
        const WrapAnywhere anywhere(*this);
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void ParagraphWrapLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    if (m_switchingMode) {
        return;
    }
    measureParagraphs(from, charsAdded);
    // The paragraphs the base class looks at: it lays the first out at once when it is the only one.
    const QTextDocument& doc = *document();
    const QTextBlock first = doc.findBlock(from);
    const QTextBlock last = doc.findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    if (first == last && markedLongRun(first)) {
        const WrapAnywhere anywhere(*this);
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        return;
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

void ParagraphWrapLayout::measureParagraphs(int from, int charsAdded)
{
    const QTextDocument& doc = *document();
    const int last = std::clamp(from + charsAdded, 0, std::max(0, doc.characterCount() - 1));
    const QTextBlock end = doc.findBlock(last);
    for (QTextBlock block = doc.findBlock(from); block.isValid(); block = block.next()) {
        const bool longRun =
            block.length() > static_cast<int>(linewrap::LongRun) && linewrap::textHasLongRun(block.text());
        if (longRun != markedLongRun(block)) {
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
}

} // namespace zentrax
