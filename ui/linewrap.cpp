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

QTextOption::WrapMode modeFor(std::size_t longestRun) noexcept
{
    return longestRun >= LongRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace zentrax::linewrap
