// SPDX-License-Identifier: MIT
#include "cli/runresult.h"

namespace zentrax::cli {

using namespace Qt::Literals::StringLiterals;

RunResult refuse(const QString& what)
{
    return {Refused, u"zentrax-cli: "_s + what + u'\n'};
}

} // namespace zentrax::cli
