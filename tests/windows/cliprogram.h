// SPDX-License-Identifier: MIT
// zentrax-cli.exe as the build names it (ZENTRAX_CLI_EXE), for the tests that start it or read it.
#pragma once

#include <string>

namespace zentrax::testing {

// The program's path in the system's wide characters.
inline std::wstring cliProgram()
{
    const std::string path = ZENTRAX_CLI_EXE;
    return {path.begin(), path.end()};
}

} // namespace zentrax::testing
