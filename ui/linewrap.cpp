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
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const QChar c : text) {
        if (isBreakableSpace(c.unicode())) {
            run = 0;
        } else if (++run > longest) {
            longest = run;
            if (longest >= enough) {
                break;
            }
        }
    }
    return longest;
}

QTextOption::WrapMode modeFor(std::size_t longestRun) noexcept
{
    return longestRun >= LongRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace zentrax::linewrap
