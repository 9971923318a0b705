// SPDX-License-Identifier: MIT
// Asking for the password on the terminal with echo off. Platform code: POSIX termios on /dev/tty in
// terminalprompt_posix.cpp, the console API in terminalprompt_windows.cpp.
#pragma once

#include "cli/secrets.h"

#include <optional>

namespace zentrax::cli {

// Writes "Password: " to the controlling terminal (not to standard output or standard error), reads
// one line there with echo off and gives it back as UTF-8 bytes without the line break; the terminal
// is restored before the function returns, and also when a signal ends the program meanwhile.
// nullopt when the process has no terminal or it cannot be read.
[[nodiscard]] std::optional<SecretBytes> askPasswordOnTerminal();

} // namespace zentrax::cli
