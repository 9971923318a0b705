// SPDX-License-Identifier: MIT
// Choosing how the text box wraps its lines so that laying out any text costs time in proportion to
// its length.
//
// Qt's default wrapping (QTextOption::WrapAtWordBoundaryOrAnywhere) measures a whole word before it
// learns that the word does not fit and must be broken anywhere; it does so again for every line the
// word fills, so a word of n characters costs n^2 / (characters per line) steps. Ciphertext is one
// such word: 100,000 hexadecimal digits take about a second, 400,000 about sixteen. Breaking anywhere
// (QTextOption::WrapAnywhere) costs one step a character, but splits ordinary words at the edge.
// The box therefore wraps each paragraph on its own (paragraphwraplayout.h): at word boundaries while
// every run of characters between two breakable spaces in it is shorter than LongRun, and anywhere as
// soon as one is not. Only that paragraph's words may then split; those of the others stay whole.
#pragma once

#include <QStringView>
#include <QTextOption>

#include <cstddef>
#include <cstdint>

namespace zentrax::linewrap {

// Runs of at least this many code units make their paragraph wrap anywhere. Shorter runs cost word wrapping at
// most about LongRun / (characters per line) steps a character, a small constant (1,000,000 characters
// in runs of 1,024 lay out in 0.8 s where breaking anywhere takes 0.6 s; in runs of 256, in the same
// time), and long words and web addresses in prose still wrap at word boundaries.
inline constexpr std::size_t LongRun = 512;

// Whether Qt's line breaking may end a line after c: a white-space character that is not a no-break
// space (U+00A0, U+2007, U+202F). Qt's layout also breaks at these, whatever the Unicode line
// breaking rules say around them; it breaks at more places besides, so a run measured between these
// characters is never shorter than the word the layout measures.
[[nodiscard]] bool isBreakableSpace(char16_t c) noexcept;

// The length in code units of the longest run of text without a breakable space, or enough as soon as
// a run reaches enough (the caller only asks whether there is such a run; ciphertext answers at once).
[[nodiscard]] std::size_t longestRun(QStringView text, std::size_t enough = SIZE_MAX) noexcept;

// Whether text holds a long run; it stops measuring at the first one.
[[nodiscard]] bool textHasLongRun(QStringView text) noexcept;

// The wrap mode of a paragraph that holds a long run, or that holds none. Every choice of a mode asks
// this function, so how the box wraps is decided here alone.
[[nodiscard]] QTextOption::WrapMode modeFor(bool paragraphHasLongRun) noexcept;

} // namespace zentrax::linewrap
