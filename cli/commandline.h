// SPDX-License-Identifier: MIT
// zentrax-cli's command line: the command and its options, or the whole answer when the program ends
// there (--help, --version, a usage error). Reads and decides only; writes nothing itself.
#pragma once

#include "cli/command.h"
#include "cli/fileinput.h"
#include "cli/runresult.h"

#include <memory>
#include <optional>
#include <string>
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
    std::string shown; // the help or the version, for standard output
};

// Reads arguments, the command line's bytes (the program's name first, as in argv), by the rules in
// commandline.cpp. A file an option names is opened by its value's bytes, whatever they are; messages
// show every argument as UTF-8, a byte that is not such shown as U+FFFD.
[[nodiscard]] Parsed parseCommandLine(const std::vector<std::string>& arguments);

} // namespace zentrax::cli
