// SPDX-License-Identifier: MIT
// A named file on Windows, opened by its name's UTF-16 through the file API. Not built here: no build
// of this tree targets Windows yet (there is no Qt 6 for it on the build machines), so this file is kept
// to what such a build needs and is compiled only where CMake's WIN32 is set.
#include "cli/fileinput.h"

#include <algorithm>

#include <windows.h>

namespace zentrax::cli {

FileInput::FileInput(const NamedFile& file)
{
    // The name is exact on Windows, decoded from the wide command line. ReadFile reads straight into the
    // caller's memory, so the bytes are not left in a buffer of this process.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(file.name.utf16()), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    m_handle = handle == INVALID_HANDLE_VALUE ? Closed : reinterpret_cast<std::intptr_t>(handle);
    m_error = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
}

FileInput::~FileInput()
{
    if (isOpen()) {
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    }
}

std::int64_t FileInput::read(char* data, std::int64_t size) noexcept
{
    DWORD got = 0;
    const auto asked = static_cast<DWORD>(std::min<std::int64_t>(size, std::int64_t{1} << 30));
    if (!ReadFile(reinterpret_cast<HANDLE>(m_handle), data, asked, &got, nullptr)) {
        m_error = GetLastError();
        return -1;
    }
    return got;
}

FileInput::Kind FileInput::kind() const noexcept
{
    const auto handle = reinterpret_cast<HANDLE>(m_handle);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        return Kind::Terminal;
    }
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION file = {};
    BY_HANDLE_FILE_INFORMATION held = {};
    if (input != nullptr && input != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &file) &&
        GetFileInformationByHandle(input, &held) && file.dwVolumeSerialNumber == held.dwVolumeSerialNumber &&
        file.nFileIndexHigh == held.nFileIndexHigh && file.nFileIndexLow == held.nFileIndexLow) {
        return Kind::StandardInput;
    }
    return Kind::Other;
}

QString FileInput::errorString() const
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, m_error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
    LocalFree(text);
    return message;
}

} // namespace zentrax::cli
