// SPDX-License-Identifier: MIT
// zentrax-cli's process on Windows. Not built here: no build of this tree targets Windows yet (there is
// no Qt 6 for it on the build machines), so this file is kept to what such a build needs and is
// compiled only where CMake's WIN32 is set.
#include "cli/process.h"

#include "cli/widesecrets.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <io.h>
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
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

qsizetype writeStandardOutput(QByteArrayView bytes, QString& reason)
{
    // _write takes an unsigned count and gives an int, so the pieces are at most 1 GiB.
    constexpr qsizetype Most = qsizetype{1} << 30;
    qsizetype written = 0;
    for (int n = 0; written < bytes.size(); written += n) {
        n = _write(_fileno(stdout), bytes.data() + written,
                   static_cast<unsigned>(std::min(bytes.size() - written, Most)));
        if (n <= 0) {
            reason = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QString();
            break;
        }
    }
    return written;
}

std::optional<SecretBytes> takePasswordVariable()
{
    const std::optional<Secret<std::wstring>> value = takeSecretVariable(L"ZENTRAX_PASSWORD");
    if (!value) {
        return std::nullopt;
    }
    const Secret<std::string> utf8 = utf8Secret({value->view().data(), value->size()});
    return SecretBytes(QByteArray(utf8.view().data(), static_cast<qsizetype>(utf8.size())));
}

namespace {

// The UTF-8 of a wide string; an unpaired surrogate becomes U+FFFD.
std::string utf8Of(const wchar_t* wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back(); // the terminating NUL
    return bytes;
}

} // namespace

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
