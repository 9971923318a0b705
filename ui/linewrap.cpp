// SPDX-License-Identifier: MIT
#include "ui/linewrap.h"

#include <QChar>

#include <algorithm>

namespace zentrax::linewrap {

bool isBreakableSpace(char16_t c) noexcept
{
    const QChar ch(c);
    // U+00A0 counts as a space in Qt but decomposes with the no-break tag, so it lengthens a run
    // instead of ending it.
    return ch.isSpace() && ch.decompositionTag() != QChar::NoBreak;
}

std::size_t longestRun(QStringView text, std::size_t enough) noexcept
{
    std::size_t longest = 0;
    std::size_t run = 0;
    for (qsizetype i = 0; i < text.size() && longest < enough; ++i) {
        // A breakable space resets the run: "ab cde" gives 1, 2, 0, 1, 2, 3, so longest ends at 3.
        run = isBreakableSpace(text[i].unicode()) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

bool textHasLongRun(QStringView text) noexcept
{
    return longestRun(text, LongRun) >= LongRun;
}

QTextOption::WrapMode modeFor(bool paragraphHasLongRun) noexcept
{
    return paragraphHasLongRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace zentrax::linewrap
