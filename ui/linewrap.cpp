// SPDX-License-Identifier: MIT
#include "linewrap.h"

#include <QChar>

namespace zentrax::linewrap {

bool isBreakableSpace(char16_t c) noexcept
{
    const QChar ch(c);
    return ch.isSpace() && ch.decompositionTag() != QChar::NoBreak;
}

std::size_t longestRun(QStringView text, std::size_t enough) noexcept
{
    return longestRunWhere(
        static_cast<std::size_t>(text.size()), [text](std::size_t i) { return isBreakableSpace(text[i].unicode()); },
        enough);
}

bool holdsLongRun(QStringView text) noexcept
{
    return isLongRun(longestRun(text, LongRun));
}

QTextOption::WrapMode modeFor(bool textHoldsLongRun) noexcept
{
    return textHoldsLongRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace zentrax::linewrap
