// SPDX-License-Identifier: MIT
// Secrets in the system's wide characters on Windows: the password variable taken out of the environment
// (process_windows.cpp), and a wide secret in UTF-8 (for it and the console's prompt). Windows only.
#pragma once

#include "cipher/wipe.h"

#include <optional>
#include <string>
#include <string_view>

namespace zentrax::cli {

// The value of the environment variable name (ASCII) when it is set, taken out of the process's environment so
// that others who read it there (another process reading this one's environment block, as a process
// viewer does) do not find it; the C runtime's copies of the variable are wiped before they are removed.
[[nodiscard]] std::optional<Secret<std::wstring>> takeSecretVariable(const wchar_t* name);

// text in UTF-8, an unpaired surrogate as U+FFFD, in a secret.
[[nodiscard]] Secret<std::string> utf8Secret(std::wstring_view text);

} // namespace zentrax::cli
