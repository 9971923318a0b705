// SPDX-License-Identifier: MIT
// Implementation notes
// - The value is read straight into a secret, in the system's wide characters: no string of it is made
//   that would be given back unwiped.
// - The C runtime keeps copies of the environment of its own (narrow, and wide once asked for): strings
//   NAME=value on its heap, which it gives back unwiped when the variable is removed. Their values are
//   wiped in place first. The system's environment block loses the variable as the runtime removes it.
#include "cli/widesecrets.h"

#include <cstdlib>
#include <string_view>

#include <windows.h>

namespace zentrax::cli {

namespace {

// Wipes the value of each NAME=value entry of a C runtime environment (a null-terminated array).
template <typename Char> void wipeEntries(Char** environment, std::basic_string_view<Char> name) noexcept
{
    for (Char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
        const std::basic_string_view<Char> text(*entry);
        if (text.size() > name.size() && text.compare(0, name.size(), name) == 0 && text[name.size()] == '=') {
            secureWipe(*entry + name.size() + 1, (text.size() - name.size() - 1) * sizeof(Char));
        }
    }
}

} // namespace

std::optional<Secret<std::wstring>> takeSecretVariable(const wchar_t* name)
{
    const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0); // with the terminating NUL
    if (needed == 0) {
        return std::nullopt;
    }
    std::wstring text(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, text.data(), needed);
    text.resize(length < needed ? length : 0);
    Secret<std::wstring> value(std::move(text));

    const std::wstring_view wideName(name);
    const std::string narrowName(wideName.begin(), wideName.end()); // the name is ASCII
    wipeEntries<char>(_environ, narrowName);
    wipeEntries<wchar_t>(_wenviron, wideName);
    _putenv((narrowName + "=").c_str()); // removes it from both copies and from the system's block
    SetEnvironmentVariableW(name, nullptr);
    return value;
}

Secret<std::string> utf8Secret(std::wstring_view text)
{
    const auto units = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), units, bytes.data(), size, nullptr, nullptr);
    return Secret<std::string>(std::move(bytes));
}

} // namespace zentrax::cli
