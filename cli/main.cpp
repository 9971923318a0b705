// SPDX-License-Identifier: MIT
// zentrax-cli: the window's Encrypt and Decrypt for scripts and pipes. See cliapp.h.
#include "cipher/engine.h"
#include "cli/cliapp.h"
#include "cli/process.h"
#include "cli/terminalprompt.h"
#include "process/nodump.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// Reads the stream into one buffer, growing it geometrically so a large text costs few copies, and
// shows accept each block of at most InputBlock bytes as it comes in.
zentrax::cli::InputRead readInput(std::FILE* stream, QByteArray& bytes, const zentrax::cli::InputAcceptor& accept)
{
    constexpr auto Block = static_cast<qsizetype>(zentrax::cli::InputBlock);
    qsizetype used = 0;
    for (;;) {
        if (bytes.size() - used < Block) {
            bytes.resize(std::max(2 * bytes.size(), used + Block));
        }
        const std::size_t got =
            std::fread(bytes.data() + used, 1, static_cast<std::size_t>(std::min(bytes.size() - used, Block)), stream);
        const QByteArrayView block(bytes.constData() + used, static_cast<qsizetype>(got));
        used += block.size();
        if (got == 0) {
            break;
        }
        if (!accept(block)) {
            bytes.resize(used);
            return zentrax::cli::InputRead::Stopped;
        }
    }
    bytes.resize(used);
    return std::ferror(stream) == 0 ? zentrax::cli::InputRead::Whole : zentrax::cli::InputRead::Failed;
}

// The program itself; may throw std::bad_alloc.
int runProgram(int argc, char** argv)
{
    // For its arguments(), which are decoded the platform's way (on Windows from the wide command line).
    const QCoreApplication application(argc, argv);

    zentrax::cli::Environment environment;
    environment.readInput = [](QByteArray& bytes, const zentrax::cli::InputAcceptor& accept) {
        return readInput(stdin, bytes, accept);
    };
    environment.writeOutput = zentrax::cli::writeStandardOutput;
    // A secret: wiped on every road out, an exception's too.
    environment.passwordVariable = zentrax::cli::takePasswordVariable();
    environment.askPassword = zentrax::cli::askPasswordOnTerminal;
    environment.nativeArguments = zentrax::cli::nativeArguments(argc, argv);

    const zentrax::cli::RunResult result = zentrax::cli::run(QCoreApplication::arguments(), environment);
    if (!result.err.isEmpty()) {
        const QByteArray err = result.err.toLocal8Bit();
        std::fwrite(err.constData(), 1, static_cast<std::size_t>(err.size()), stderr);
    }
    return result.exitStatus;
}

} // namespace

int main(int argc, char** argv)
{
    zentrax::cli::prepareStandardStreams();
    zentrax::makeProcessNonDumpable(); // before any secret is read
    zentrax::engine::exitIfRefused("zentrax-cli");
    // Memory can run out before run() can say so in its own words (the command line, Qt's own start),
    // or while it does; the secrets are wiped on the way out all the same, and the line needs no memory.
    try {
        return runProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("zentrax-cli: memory ran out\n", stderr);
        return zentrax::cli::Refused;
    }
}
