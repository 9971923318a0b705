// SPDX-License-Identifier: MIT
// A line read quietly on the Windows console, the console's side of the terminal prompt
// (terminalprompt_windows.cpp). Windows only.
#pragma once

#include "cipher/wipe.h"

#include <string>
#include <string_view>

namespace zentrax::cli {

// Writes prompt on the console (not on standard output or standard error, which may be redirected),
// reads one line there with echo off and puts it into line without its line break, then ends the
// prompt's line. The console gets its mode back before the function returns, and also when Ctrl+C or
// Ctrl+Break ends the program meanwhile, so whatever reads the console next (the shell) echoes again.
// False, with line empty, when the process has no console, the console cannot be read, or Ctrl+C or
// Ctrl+Break cut the reading short.
[[nodiscard]] bool readConsoleLineQuietly(std::wstring_view prompt, Secret<std::wstring>& line);

} // namespace zentrax::cli
