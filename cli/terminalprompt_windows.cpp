// SPDX-License-Identifier: MIT
// The terminal prompt on Windows: a line read quietly on the console (consoleprompt.h), in UTF-8.
// Compiled only where CMake's WIN32 is set.
#include "cli/terminalprompt.h"

#include "cli/consoleprompt.h"

#include <string>

#include <windows.h>

namespace zentrax::cli {

std::optional<SecretBytes> askPasswordOnTerminal()
{
    Secret<std::wstring> line;
    if (!readConsoleLineQuietly(L"Password: ", line)) {
        return std::nullopt;
    }
    // An unpaired surrogate becomes U+FFFD, as in the text the console would show.
    const auto units = static_cast<int>(line.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.view().data(), units, nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(CP_UTF8, 0, line.view().data(), units, bytes.data(), size, nullptr, nullptr);
    return SecretBytes(std::move(bytes));
}

} // namespace zentrax::cli
