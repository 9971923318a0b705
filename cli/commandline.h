// SPDX-License-Identifier: MIT
// zentrax-cli's command line: the command and its options, or the whole answer when the program ends
// there (--help, --version, a usage error). Reads and decides only; writes nothing itself.
#pragma once

#include "cli/command.h"
#include "cli/fileinput.h"
#include "cli/runresult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zentrax::cli {

struct Options
{
    std::unique_ptr<Command> command; // the one the command line names, with its text options
    std::optional<NamedFile> passwordFile;
    std::optional<NamedFile> outputFile;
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
