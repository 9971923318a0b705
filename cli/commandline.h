// SPDX-License-Identifier: MIT
// zentrax-cli's command line: the command and its options, or the whole answer when the program ends
// there (--help, --version, a usage error). Reads and decides only; writes nothing itself.
#pragma once

#include "cli/cliapp.h"
#include "cli/passwordsource.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zentrax::cli {

enum class Command
{
    Encrypt,
    Decrypt,
};

struct Options
{
    Command command = Command::Encrypt;
    std::optional<NamedFile> passwordFile;
    std::optional<NamedFile> outputFile;
    bool utf16le = false;
    bool crlf = false;        // encrypt: LF to CR LF before; decrypt: CR LF to LF after
    bool ignoreSpace = false; // decrypt: white space anywhere in the digits, not only around them
    qsizetype wrap = 0;       // encrypt: the digits in lines of this many; 0: one line
};

// Either the options to go on with, or the whole result (help, version, a usage error).
struct Parsed
{
    std::optional<Options> options;
    RunResult result;
    QByteArray shown; // the help or the version, for standard output
};

// Reads arguments (the program's name first, as in argv). nativeArguments are the same arguments as the
// system gave them in bytes (see Environment::nativeArguments); empty when the arguments are exact.
[[nodiscard]] Parsed parseCommandLine(const QStringList& arguments, const std::vector<QByteArray>& nativeArguments);

} // namespace zentrax::cli
