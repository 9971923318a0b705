// SPDX-License-Identifier: MIT
// zentrax-cli's process on Windows. Compiled only where CMake's WIN32 is set.
#include "cli/process.h"

#include "cli/widesecrets.h"
#include "cli/windowstext.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

namespace zentrax::cli {

void prepareStandardStreams() noexcept
{
    // Byte for byte: no CR LF translation on the standard streams.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

std::size_t writeStandardOutput(std::string_view bytes, std::string& reason)
{
    // _write takes an unsigned count and gives an int, so the pieces are at most 1 GiB.
    constexpr std::size_t Most = std::size_t{1} << 30;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const int n = _write(_fileno(stdout), bytes.data() + written,
                             static_cast<unsigned>(std::min(bytes.size() - written, Most)));
        if (n <= 0) {
            reason = n < 0 ? std::strerror(errno) : "";
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    return written;
}

std::optional<SecretBytes> takePasswordVariable()
{
    const std::optional<Secret<std::wstring>> value = takeSecretVariable(L"ZENTRAX_PASSWORD");
    if (!value) {
        return std::nullopt;
    }
    return utf8Secret({value->view().data(), value->size()});
}

std::vector<std::string> commandLine(int, char**)
{
    // argv is in the console's code page, which cannot carry every name; the wide command line can.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide != nullptr) {
        for (int i = 0; i < count; ++i) {
            arguments.push_back(utf8Of(wide[i]));
        }
        LocalFree(wide);
    }
    return arguments;
}

} // namespace zentrax::cli
