// SPDX-License-Identifier: MIT
// Where zentrax-cli takes the password from, in this order: the first line of a file, the environment
// variable ZENTRAX_PASSWORD, a prompt on the terminal (terminalprompt.h). Never the command line.
#pragma once

#include "cli/fileinput.h"
#include "cli/secrets.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace zentrax::cli {

// The password file's first line may be this many bytes at most, without its line break and byte-order
// mark: a password is short, so a longer line is a file given by mistake (or one without end, like
// /dev/zero).
inline constexpr std::size_t MaxPasswordLine = std::size_t{1} << 20;

// The three places a password may come from; a source that is not given is skipped.
struct PasswordSources
{
    // --password-file: its first line as a paste into the window's password box gives it. The line ends
    // at the first CR or LF; a leading UTF-8 byte-order mark is not part of it; after a UTF-16 mark
    // (FF FE or FE FF) the file is UTF-16 of that byte order, else UTF-8.
    std::optional<NamedFile> file;
    const SecretBytes* variable = nullptr; // ZENTRAX_PASSWORD as UTF-8 bytes, when set (even to nothing)
    // Asks on the terminal; nullopt when there is none. Called only when neither of the others is given.
    std::function<std::optional<SecretBytes>()> askOnTerminal;
};

// The password, or the reason there is none.
struct ObtainedPassword
{
    SecretText password; // not empty unless refusal is set
    std::string refusal; // set when no source gave a usable password: says why, for a line on standard error
};

// Takes the password from the first source that is given. A source that is given but unusable (cannot be
// read, not in its encoding, empty, a first line longer than MaxPasswordLine) is refused: the next one
// is not tried. Every buffer that held the password's bytes here is wiped. Throws std::bad_alloc when
// memory runs out.
[[nodiscard]] ObtainedPassword obtainPassword(const PasswordSources& sources);

} // namespace zentrax::cli
