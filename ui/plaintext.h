// SPDX-License-Identifier: MIT
// How the text box holds the codec's text, a sequence of UTF-16 code units, and gives it back
// unchanged.
//
// A QTextDocument keeps its text in paragraphs (blocks) and turns CR, LF, CR LF, U+2029 and the frame
// marks U+FDD0 and U+FDD1 into paragraph breaks as they are inserted; toPlainText() also turns no-break
// spaces into blanks and U+2028 into LF. The box's text is therefore written and read here, by
// paragraph and fragment, with these rules:
//   - A line break the user sees is CR LF in the text: each paragraph break, and each U+2028 a user
//     typed (Shift+Enter) or pasted, reads as CR LF, and each CR LF written becomes a paragraph break.
//     Typed and pasted text of any line-break convention thus reaches the codec with CR LF breaks.
//   - Any other CR, any other LF, U+2028, U+2029, U+FDD0 and U+FDD1 in a written text is shown by a
//     stand-in character ("shownAs") that carries the code unit it stands for in its character format
//     (StandInProperty), and reads back as that code unit. A stand-in does not break the line.
//   - Every other code unit, no-break spaces, tabs, NULs, surrogates (paired or not) included, is
//     stored and read back as it stands. Nothing is trimmed or normalised.
// So read(write(t)) == t for every text t while the box is not edited, and a typed text reads as typed.
// Edits keep that as far as Qt's formats allow: deleting a stand-in deletes its code unit, undo brings
// it back, and text inserted after a stand-in does not take its format (PlainTextBox drops it at the
// caret). Only a stand-in character itself, typed over a selection that starts right after a stand-in
// for the same code unit, would read as that code unit.
#pragma once

#include <QTextFormat>

#include <cstddef>
#include <string>
#include <string_view>

class QTextDocument;

namespace zentrax::plaintext {

// Integer property of a QTextCharFormat: the code unit that characters of this format stand for
// where they are that code unit's stand-in.
inline constexpr int StandInProperty = QTextFormat::UserProperty + 0x5A;

inline constexpr std::u16string_view CrLf = u"\r\n";

// The character the box shows for code unit c outside a CR LF pair: U+2190 (a left arrow) for CR, U+2193
// (a down arrow) for LF, U+21B5 (a down arrow turning left) for U+2028, U+00B6 (the pilcrow) for U+2029,
// U+FFFD for U+FDD0 and U+FDD1; every other c shows as itself. Each has a glyph in the fonts the
// program is installed with (DejaVu).
[[nodiscard]] char16_t shownAs(char16_t c) noexcept;

// The document's whole text, line breaks as CR LF. Throws std::bad_alloc.
[[nodiscard]] std::u16string read(const QTextDocument& document);

// The text of document positions from (inclusive) to to (exclusive), each line break written as
// lineBreak. Throws std::bad_alloc.
[[nodiscard]] std::u16string read(const QTextDocument& document, int from, int to, std::u16string_view lineBreak);

// Replaces the document's content by text, as one edit.
void write(QTextDocument& document, std::u16string_view text);

} // namespace zentrax::plaintext
