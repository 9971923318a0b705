// SPDX-License-Identifier: MIT
// zentrax-cli as a function: the command line, standard input and the password sources go in; the
// result goes out in pieces to standard output (or to the file of -o), and the exit status and the
// text for standard error come back. main() only connects it to the process, so the tests can run
// every road through it in-process as well.
#pragma once

#include "cipher/aes.h"
#include "cli/secrets.h"

#include <QByteArray>
#include <QByteArrayView>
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
    Refused = 2,       // usage, empty input, malformed ciphertext text, bad encoding, no password, and
                       // output that could not be written (then standard error says whether any was)
};

// How reading standard input ended.
enum class InputRead
{
    Whole,   // to its end
    Stopped, // accept refused a block: the input is longer than the command can take
    Failed,  // it could not be read
};

// Told each block of standard input as it comes in (the blocks of one read, in order); false once the
// input has passed what the command can take, so the rest is not read.
using InputAcceptor = std::function<bool(QByteArrayView block)>;

// What the program takes from its surroundings besides the command line.
struct Environment
{
    // Reads standard input into bytes to its end, or until accept refuses a block (that block is then
    // in bytes, the rest unread). Called at most once, after the command line and the password have
    // been accepted.
    std::function<InputRead(QByteArray& bytes, const InputAcceptor& accept)> readInput;
    // Writes bytes to standard output and returns how many were written: all of them, or fewer with the
    // system's reason in reason. Called with the result in pieces, in order, and not again after a
    // piece was not written in full.
    std::function<qsizetype(QByteArrayView bytes, QString& reason)> writeOutput;
    // The value of ZENTRAX_PASSWORD as UTF-8 bytes, when the variable is set (even to nothing).
    std::optional<SecretBytes> passwordVariable;
    // Asks on the terminal (see askPasswordOnTerminal); nullopt when there is none. Called only when
    // neither --password-file nor ZENTRAX_PASSWORD gives the password.
    std::function<std::optional<SecretBytes>()> askPassword;
    // The command line as the system gave it, in bytes, one entry for each of the arguments (POSIX, where
    // a file name is any bytes and the decoded arguments may have lost some). Empty: the arguments are exact.
    std::vector<QByteArray> nativeArguments;
};

struct RunResult
{
    int exitStatus = Done;
    QString err; // for standard error, each line ending in a line feed
};

// A refusal: status Refused and one line for standard error, "zentrax-cli: " then what.
[[nodiscard]] RunResult refuse(const QString& what);

// The longest message the ciphertext format frames, in bytes (2^31 - 36).
inline constexpr auto MaxMessageBytes = static_cast<qsizetype>(AES::MaxMessageLength);

// Runs zentrax-cli with arguments (the program's name first, as in argv). Writes nothing itself but
// through environment.writeOutput and to the file of -o. Every refusal comes before the first byte of
// output; once output has begun only a failure to write it can follow, and err then says the output
// is incomplete (with -o: that the file was left as it was). Standard input is refused as soon as it
// passes what the command can take: for encrypt a text whose UTF-16LE image is longer than
// MaxMessageBytes, for decrypt what can no longer become ciphertext text (ciphertextinput.h). When
// memory runs out after the command line was read, the result is the refusal that says so, with the
// secrets wiped; earlier (and when not even that refusal can be made) throws std::bad_alloc.
[[nodiscard]] RunResult run(const QStringList& arguments, const Environment& environment);

} // namespace zentrax::cli
