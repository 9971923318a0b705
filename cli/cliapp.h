// SPDX-License-Identifier: MIT
// zentrax-cli as a function: the command line, standard input and the password sources go in; the
// exit status and the bytes for standard output and standard error come out. main() only connects
// it to the process, so the tests can run every road through it in-process as well.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace zentrax::cli {

// The exit statuses scripts rely on.
enum ExitStatus : int
{
    Done = 0,
    WrongPassword = 1, // whenever the window would show the invalid-password box
    Refused = 2,       // usage, empty input, malformed ciphertext text, bad encoding, no password
};

// What the program takes from its surroundings besides the command line.
struct Environment
{
    // Reads the whole of standard input into bytes; false when it cannot be read. Called at most once,
    // after the command line and the password have been accepted.
    std::function<bool(QByteArray& bytes)> readInput;
    // The value of ZENTRAX_PASSWORD as UTF-8 bytes, when the variable is set (even to nothing).
    std::optional<QByteArray> passwordVariable;
    // Asks on the terminal (see askPasswordOnTerminal); nullopt when there is none. Called only when
    // neither --password-file nor ZENTRAX_PASSWORD gives the password.
    std::function<std::optional<QByteArray>()> askPassword;
    // The command line as the system gave it, in bytes, one entry for each of the arguments (POSIX, where
    // a file name is any bytes and the decoded arguments may have lost some). Empty: the arguments are exact.
    std::vector<QByteArray> nativeArguments;
};

struct RunResult
{
    int exitStatus = Done;
    QByteArray out; // for standard output; empty whenever exitStatus is not Done
    QString err;    // for standard error, each line ending in a line feed
};

// Runs zentrax-cli with arguments (the program's name first, as in argv). Never writes anywhere itself.
// Throws std::bad_alloc when memory runs out.
[[nodiscard]] RunResult run(const QStringList& arguments, const Environment& environment);

} // namespace zentrax::cli
