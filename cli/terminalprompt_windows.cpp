// SPDX-License-Identifier: MIT
// The terminal prompt on Windows: the console's own input with echo off. Not built here: no build of
// this tree targets Windows yet (there is no Qt 6 for it on the build machines), so this file is kept
// to what such a build needs and is compiled only where CMake's WIN32 is set.
#include "cli/terminalprompt.h"

#include "cipher/wipe.h"

#include <QString>

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace zentrax::cli {

std::optional<SecretBytes> askPasswordOnTerminal()
{
    // The console's own input and output, even when standard input and output are redirected.
    const DWORD access = GENERIC_READ | GENERIC_WRITE;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE in = CreateFileW(L"CONIN$", access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE out = CreateFileW(L"CONOUT$", access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD savedMode = 0;
    const bool console = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && GetConsoleMode(in, &savedMode);
    QString line;
    const ScopedWipe wipeLine(line);
    bool ok = console;
    if (console) {
        SetConsoleMode(in, (savedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT |
                               ENABLE_PROCESSED_INPUT);
        DWORD count = 0;
        WriteConsoleW(out, L"Password: ", 10, &count, nullptr);
        line.reserve(256);
        // ReadConsoleW gives UTF-16 straight from the console, whatever the code page.
        for (wchar_t unit = 0;; unit = 0) {
            if (!ReadConsoleW(in, &unit, 1, &count, nullptr)) {
                ok = false;
                break;
            }
            if (count == 0 || unit == L'\n') {
                break;
            }
            if (unit != L'\r') {
                line += QChar(static_cast<char16_t>(unit));
            }
        }
        SetConsoleMode(in, savedMode);
        WriteConsoleW(out, L"\r\n", 2, &count, nullptr);
    }
    for (const HANDLE handle : {in, out}) {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    if (!ok) {
        return std::nullopt;
    }
    return SecretBytes(line.toUtf8());
}

} // namespace zentrax::cli
