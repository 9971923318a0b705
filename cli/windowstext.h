// SPDX-License-Identifier: MIT
// Text between zentrax-cli's UTF-8 and the wide strings of the Windows API, and the system's words for an
// error. Platform code: windowstext_windows.cpp, compiled only where CMake's WIN32 is set.
#pragma once

#include <string>
#include <string_view>

namespace zentrax::cli {

// The UTF-16 of utf8, for a wide call; a byte that begins no UTF-8 sequence becomes U+FFFD.
[[nodiscard]] std::wstring wideOf(std::string_view utf8);

// The UTF-8 of wide; an unpaired surrogate becomes U+FFFD, as in the text the console would show.
[[nodiscard]] std::string utf8Of(std::wstring_view wide);

// The system's message for the Win32 error number, in UTF-8, without its line break.
[[nodiscard]] std::string systemMessage(unsigned long error);

} // namespace zentrax::cli
