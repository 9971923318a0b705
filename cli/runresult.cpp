// SPDX-License-Identifier: MIT
#include "cli/runresult.h"

#include "cli/textencoding.h"

namespace zentrax::cli {

RunResult refuse(std::string_view what)
{
    // Pass what without a line feed: shownAsUtf8 keeps any inside it, and one is added here.
    return {Refused, "zentrax-cli: " + shownAsUtf8(what) + "\n"};
}

} // namespace zentrax::cli
