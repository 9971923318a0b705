// SPDX-License-Identifier: MIT
// zentrax-cli: the window's Encrypt and Decrypt for scripts and pipes. See cliapp.h.
#include "cipher/engine.h"
#include "cipher/wipe.h"
#include "cli/cliapp.h"
#include "cli/process.h"
#include "cli/terminalprompt.h"
#include "process/nodump.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace {

// Reads the stream a block of at most InputBlock bytes at a time and hands each to accept as it comes in;
// on a failure, the system's reason in reason.
zentrax::cli::InputRead readInput(std::FILE* stream, const zentrax::cli::InputAcceptor& accept, std::string& reason)
{
    // Input is read into this one block only, and the commands keep what they need of it.
    std::vector<char> block(zentrax::cli::InputBlock);
    const zentrax::ScopedWipe wipeBlock(block);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), stream);
        if (got == 0) {
            break;
        }
        if (!accept(std::string_view(block.data(), got))) {
            return zentrax::cli::InputRead::Stopped;
        }
    }
    if (std::ferror(stream) != 0) {
        reason = std::strerror(errno); // fread's own failure, as read() set it
        return zentrax::cli::InputRead::Failed;
    }
    return zentrax::cli::InputRead::Whole;
}

// The bytes left in stream from where it stands when it is a regular file, whose size the system knows;
// nullopt for anything else (a pipe, a terminal, a device), where a position means nothing. The stream is
// left where it stood.
std::optional<std::size_t> bytesLeft(std::FILE* stream)
{
    struct stat status = {};
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    const long at = std::ftell(stream);
    if (at < 0 || std::fseek(stream, 0, SEEK_END) != 0) {
        return std::nullopt;
    }
    const long end = std::ftell(stream);
    if (std::fseek(stream, at, SEEK_SET) != 0 || end < at) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(end - at);
}

// The program itself; may throw std::bad_alloc.
int runProgram(int argc, char** argv)
{
    // The system's reasons (strerror) in the language the environment's locale asks for.
    std::setlocale(LC_ALL, "");

    zentrax::cli::Environment environment;
    environment.readInput = [](const zentrax::cli::InputAcceptor& accept, std::string& reason) {
        return readInput(stdin, accept, reason);
    };
    environment.inputSize = [] { return bytesLeft(stdin); };
    environment.writeOutput = zentrax::cli::writeStandardOutput;
    // A secret: wiped on every road out, an exception's too.
    environment.passwordVariable = zentrax::cli::takePasswordVariable();
    environment.askPassword = zentrax::cli::askPasswordOnTerminal;

    const zentrax::cli::RunResult result = zentrax::cli::run(zentrax::cli::commandLine(argc, argv), environment);
    // UTF-8, as the terminal of a UTF-8 locale takes it.
    std::fwrite(result.err.data(), 1, result.err.size(), stderr);
    return result.exitStatus;
}

} // namespace

int main(int argc, char** argv)
{
    zentrax::cli::prepareStandardStreams();
    zentrax::makeProcessNonDumpable(); // before any secret is read
    zentrax::engine::exitIfRefused("zentrax-cli");
    // Memory can run out before run() can say so in its own words (while the command line is copied),
    // or while it does; the secrets are wiped on the way out all the same, and the line needs no memory.
    try {
        return runProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("zentrax-cli: memory ran out\n", stderr);
        return zentrax::cli::Refused;
    }
}
