// SPDX-License-Identifier: MIT
// The password as zentrax-cli holds it: its bytes as a source gives them, then its text, each in a
// secret of its own (wipe.h) that is wiped on every road out and hands out views only.
#pragma once

#include "cipher/wipe.h"

#include <string>
#include <string_view>

namespace zentrax::cli {

using SecretBytes = Secret<std::string>;
using SecretText = Secret<std::u16string>;

[[nodiscard]] inline std::string_view bytesOf(const SecretBytes& secret) noexcept
{
    return {secret.view().data(), secret.size()};
}

// The code units of the text, as the codec takes a password.
[[nodiscard]] inline std::u16string_view unitsOf(const SecretText& secret) noexcept
{
    return {secret.view().data(), secret.size()};
}

} // namespace zentrax::cli
