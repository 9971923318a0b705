// SPDX-License-Identifier: MIT
// The terminal prompt on Windows: a line read quietly on the console (consoleprompt.h), in UTF-8
// (widesecrets.h). Compiled only where CMake's WIN32 is set.
#include "cli/terminalprompt.h"

#include "cli/consoleprompt.h"
#include "cli/widesecrets.h"

#include <string>

namespace zentrax::cli {

std::optional<SecretBytes> askPasswordOnTerminal()
{
    Secret<std::wstring> line;
    if (!readConsoleLineQuietly(L"Password: ", line)) {
        return std::nullopt;
    }
    // An unpaired surrogate becomes U+FFFD, as in the text the console would show.
    return utf8Secret({line.view().data(), line.size()});
}

} // namespace zentrax::cli
