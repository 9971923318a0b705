// SPDX-License-Identifier: MIT
// A named file on Windows, opened by its name's UTF-16 through the file API. Compiled only where CMake's
// WIN32 is set.
#include "cli/fileinput.h"

#include "cli/windowstext.h"

#include <algorithm>

#include <windows.h>

namespace zentrax::cli {

FileInput::FileInput(const NamedFile& file)
{
    // The name is the wide command line's, in UTF-8. ReadFile reads straight into the caller's memory, so
    // the bytes are not left in a buffer of this process.
    const HANDLE handle = CreateFileW(wideOf(file.path()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

std::string FileInput::errorString() const
{
    return systemMessage(m_error);
}

} // namespace zentrax::cli
