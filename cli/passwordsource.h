// SPDX-License-Identifier: MIT
// Where zentrax-cli takes the password from, in this order: the first line of a file, the environment
// variable ZENTRAX_PASSWORD, a prompt on the terminal (terminalprompt.h). Never the command line.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace zentrax::cli {

// The password file's first line may be this long at most, without its line break: a password is
// short, so a longer line is a file given by mistake (or one without end, like /dev/zero).
inline constexpr qsizetype MaxPasswordLine = qsizetype{1} << 20;

// A file named on the command line.
struct NamedFile
{
    QString name;          // as messages show it
    QByteArray nativeName; // the bytes the system knows it by, when name does not carry them exactly
};

// The three places a password may come from; a source that is not given is skipped.
struct PasswordSources
{
    std::optional<NamedFile> file;      // --password-file: its first line, without the line break
    std::optional<QByteArray> variable; // ZENTRAX_PASSWORD as UTF-8 bytes, when set (even to nothing)
    // Asks on the terminal; nullopt when there is none. Called only when neither of the others is given.
    std::function<std::optional<QByteArray>()> askOnTerminal;
};

// The password, or the reason there is none.
struct ObtainedPassword
{
    QString password; // not empty unless refusal is set; the caller wipes it (wipe.h)
    QString refusal;  // set when no source gave a usable password: says why, for a line on standard error
};

// Takes the password from the first source that is given. A source that is given but unusable (cannot be
// read, not UTF-8, empty, a first line longer than MaxPasswordLine) is refused: the next one is not tried. Every buffer that held the password's
// bytes here is wiped. Throws std::bad_alloc when memory runs out.
[[nodiscard]] ObtainedPassword obtainPassword(const PasswordSources& sources);

} // namespace zentrax::cli
