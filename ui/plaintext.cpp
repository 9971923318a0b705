// SPDX-License-Identifier: MIT
#include "ui/plaintext.h"

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace zentrax::plaintext {

namespace {

constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';
constexpr char16_t LineSeparator = u'\u2028';

// Whether text[i] begins or ends a CR LF pair.
bool inCrLf(std::u16string_view text, std::size_t i) noexcept
{
    return (text[i] == Cr && i + 1 < text.size() && text[i + 1] == Lf) || (text[i] == Lf && i > 0 && text[i - 1] == Cr);
}

// Appends part, each U+2028 in it written as lineBreak.
void appendPlain(std::u16string& out, QStringView part, std::u16string_view lineBreak)
{
    qsizetype start = 0;
    for (qsizetype at = part.indexOf(QChar(LineSeparator)); at >= 0; at = part.indexOf(QChar(LineSeparator), start)) {
        out.append(part.utf16() + start, static_cast<std::size_t>(at - start));
        out.append(lineBreak);
        start = at + 1;
    }
    out.append(part.utf16() + start, static_cast<std::size_t>(part.size() - start));
}

// Appends part, whose characters have a stand-in format for code unit standIn.
void appendStandIns(std::u16string& out, QStringView part, char16_t standIn, std::u16string_view lineBreak)
{
    const char16_t shown = shownAs(standIn);
    for (const QChar c : part) {
        if (c.unicode() == shown) {
            out += standIn;
        } else if (c.unicode() == LineSeparator) {
            out.append(lineBreak);
        } else {
            out += c.unicode();
        }
    }
}

} // namespace

char16_t shownAs(char16_t c) noexcept
{
    switch (c) {
    // Arrows rather than the control pictures U+240D, U+240A and U+2424, which few fonts have (DejaVu,
    // the usual default on Linux, has none of them): a stand-in must be seen, not drawn as a missing glyph.
    case Cr:
        return u'\u2190'; // LEFTWARDS ARROW: back to the start of the line
    case Lf:
        return u'\u2193'; // DOWNWARDS ARROW: down one line
    case LineSeparator:
        return u'\u21B5'; // DOWNWARDS ARROW WITH CORNER LEFTWARDS: a new line
    case u'\u2029':
        return u'\u00B6'; // PILCROW SIGN
    case u'\uFDD0':
    case u'\uFDD1':
        return u'\uFFFD'; // REPLACEMENT CHARACTER
    default:
        return c;
    }
}

std::u16string read(const QTextDocument& document)
{
    return read(document, 0, document.characterCount(), CrLf);
}

std::u16string read(const QTextDocument& document, int from, int to, std::u16string_view lineBreak)
{
    std::u16string out;
    out.reserve(static_cast<std::size_t>(std::max(0, to - from)));
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            if (start >= end) {
                continue;
            }
            const QString text = fragment.text();
            const QStringView part = QStringView(text).mid(start - fragment.position(), end - start);
            const QTextCharFormat format = fragment.charFormat();
            if (format.hasProperty(StandInProperty)) {
                appendStandIns(out, part, static_cast<char16_t>(format.intProperty(StandInProperty)), lineBreak);
            } else {
                appendPlain(out, part, lineBreak);
            }
        }
        const int separator = block.position() + block.length() - 1; // the paragraph break after it
        block = block.next();
        if (block.isValid() && separator >= from && separator < to) {
            out.append(lineBreak);
        }
    }
    return out;
}

void write(QTextDocument& document, std::u16string_view text)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    const QTextCharFormat plain;
    // insertText() itself turns each CR LF of a run into one paragraph break.
    const auto insertRun = [&](std::size_t begin, std::size_t end) {
        if (end > begin) {
            cursor.insertText(QStringView(text.data() + begin, static_cast<qsizetype>(end - begin)).toString(), plain);
        }
    };
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (shownAs(c) == c || inCrLf(text, i)) {
            continue;
        }
        insertRun(runStart, i);
        QTextCharFormat standIn;
        standIn.setProperty(StandInProperty, static_cast<int>(c));
        cursor.insertText(QString(QChar(shownAs(c))), standIn);
        runStart = i + 1;
    }
    insertRun(runStart, text.size());
    cursor.endEditBlock();
}

} // namespace zentrax::plaintext
