// SPDX-License-Identifier: MIT
#include "cli/windowstext.h"

#include <windows.h>

namespace zentrax::cli {

std::wstring wideOf(std::string_view utf8)
{
    if (utf8.empty()) {
        return {};
    }
    const auto size = static_cast<int>(utf8.size());
    // The first call only counts, the second fills. As the length is passed explicitly, no
    // terminating NUL is counted: the two bytes C3 A9 give one unit.
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
    return wide;
}

std::string utf8Of(std::wstring_view wide)
{
    if (wide.empty()) {
        return {};
    }
    const auto units = static_cast<int>(wide.size());
    // Sized in bytes, not units: the single unit U+20AC needs three.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::string systemMessage(unsigned long error)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores its own buffer's address in text, hence the cast. On
    // failure length is 0 and text stays null, so the result is an empty string.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring_view message(text, length);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
        message.remove_suffix(1);
    }
    // Converted before LocalFree, because message only views the system's buffer.
    std::string utf8 = utf8Of(message);
    LocalFree(text);
    return utf8;
}

} // namespace zentrax::cli
