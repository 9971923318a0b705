// SPDX-License-Identifier: MIT
#include "ui/firstlinevalidator.h"

#include <algorithm>

namespace zentrax {

namespace {

bool isLineBreak(QChar c) noexcept
{
    return c == u'\r' || c == u'\n';
}

} // namespace

QValidator::State FirstLineValidator::validate(QString& input, int& pos) const
{
    const auto first = std::find_if(input.cbegin(), input.cend(), isLineBreak);
    if (first == input.cend()) {
        return Acceptable;
    }
    const auto cut = static_cast<int>(first - input.cbegin());
    // The inserted text's last line break: everything after it is what followed the insertion, unless
    // the caret says the insertion went on further.
    const auto last = std::find_if(input.crbegin(), input.crend(), isLineBreak);
    const auto afterLast = static_cast<int>(input.crend() - last);
    input.remove(cut, std::max(pos, afterLast) - cut);
    pos = cut;
    return Acceptable;
}

} // namespace zentrax
