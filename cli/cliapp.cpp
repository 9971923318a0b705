// SPDX-License-Identifier: MIT
#include "cli/cliapp.h"

#include "cli/commandline.h"
#include "cli/output.h"
#include "cli/passwordsource.h"

#include <new>
#include <optional>
#include <string_view>
#include <utility>

namespace zentrax::cli {

namespace {

// The command, once its output is open: the password, then standard input, then the command itself.
// May throw std::bad_alloc, with every secret wiped on the way out.
RunResult runCommand(const Options& options, const Environment& environment, Output& output)
{
    const SecretBytes* variable = environment.passwordVariable ? &*environment.passwordVariable : nullptr;
    const ObtainedPassword obtained = obtainPassword({options.passwordFile, variable, environment.askPassword});
    const std::u16string_view password = unitsOf(obtained.password);
    if (!obtained.refusal.empty()) {
        return refuse(obtained.refusal);
    }

    Command& command = *options.command;
    command.begin(password, output);
    if (environment.inputSize) {
        if (const std::optional<std::size_t> size = environment.inputSize()) {
            command.expect(*size);
        }
    }
    std::string reason;
    const InputRead read =
        environment.readInput
            ? environment.readInput([&command](std::string_view block) { return command.take(block); }, reason)
            : InputRead::Failed;
    if (read == InputRead::Failed) {
        return refuse("cannot read standard input" + (reason.empty() ? std::string() : ": " + reason));
    }
    if (read == InputRead::Stopped) {
        return refuse(command.refusal());
    }
    return command.run(password, output);
}

} // namespace

RunResult run(const std::vector<std::string>& arguments, const Environment& environment)
{
    Parsed parsed = parseCommandLine(arguments);
    if (!parsed.options) {
        if (!parsed.shown.empty()) {
            Output output(environment, std::nullopt);
            if (!output.write(parsed.shown)) {
                return output.failure();
            }
        }
        return std::move(parsed.result);
    }

    // The output file is made first, so a name that cannot be written is refused before a password is
    // asked for or the input read.
    Output output(environment, parsed.options->outputFile);
    if (std::optional<RunResult> refusal = output.open()) {
        return std::move(*refusal);
    }
    try {
        return runCommand(*parsed.options, environment, output);
    } catch (const std::bad_alloc&) {
        // Everything the run held is wiped and given back by now, and what the command kept of the input
        // here, before the refusal is made.
        parsed.options->command.reset();
        return output.memoryRanOut();
    }
}

} // namespace zentrax::cli
