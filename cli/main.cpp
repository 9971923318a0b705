// SPDX-License-Identifier: MIT
// zentrax-cli: the window's Encrypt and Decrypt for scripts and pipes. See cliapp.h.
#include "cliapp.h"
#include "engine.h"
#include "nodump.h"
#include "terminalprompt.h"
#include "wipe.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Reads the stream into one buffer, growing it geometrically so a large text costs few copies, and
// shows accept each block of at most 1 MiB as it comes in.
zentrax::cli::InputRead readInput(std::FILE* stream, QByteArray& bytes, const zentrax::cli::InputAcceptor& accept)
{
    constexpr qsizetype Chunk = qsizetype{1} << 20;
    qsizetype used = 0;
    for (;;) {
        if (bytes.size() - used < Chunk) {
            bytes.resize(std::max(2 * bytes.size(), used + Chunk));
        }
        const std::size_t got =
            std::fread(bytes.data() + used, 1, static_cast<std::size_t>(std::min(bytes.size() - used, Chunk)), stream);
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

// Writes a piece of the result straight to the standard output's file descriptor, so the count of
// bytes written is the system's own.
qsizetype writeOutput(QByteArrayView bytes, QString& reason)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
#ifdef _WIN32
        const int n = _write(_fileno(stdout), bytes.data() + written,
                             static_cast<unsigned>(std::min<qsizetype>(bytes.size() - written, qsizetype{1} << 30)));
#else
        const ssize_t n =
            ::write(STDOUT_FILENO, bytes.data() + written, static_cast<std::size_t>(bytes.size() - written));
#endif
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            reason = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QString();
            break;
        }
        written += n;
    }
    return written;
}

// The value of ZENTRAX_PASSWORD as UTF-8 bytes, when set, overwritten in the process's environment once
// copied: others who may read the environment (/proc/PID/environ, a debugger) find zeros there.
std::optional<zentrax::cli::SecretBytes> takePasswordVariable()
{
    constexpr const char* Name = "ZENTRAX_PASSWORD";
#ifdef _WIN32
    if (!qEnvironmentVariableIsSet(Name)) {
        return std::nullopt;
    }
    zentrax::cli::SecretBytes value(qEnvironmentVariable(Name).toUtf8());
    qunsetenv(Name); // whether the runtime overwrites the old characters as it removes them is its affair
    return value;
#else
    // getenv gives the environment's own characters, the block the system set up and shows to others.
    char* value = std::getenv(Name);
    if (value == nullptr) {
        return std::nullopt;
    }
    zentrax::cli::SecretBytes bytes{QByteArray(value)}; // bytes, so bad UTF-8 is seen
    zentrax::secureWipe(value, std::strlen(value));
    return bytes;
#endif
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
    environment.writeOutput = writeOutput;
    environment.passwordVariable = takePasswordVariable(); // wiped on every road out, an exception's too
    environment.askPassword = zentrax::cli::askPasswordOnTerminal;
#ifndef _WIN32
    environment.nativeArguments.assign(argv, argv + argc);
#endif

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
#ifdef _WIN32
    // Byte for byte: no CR LF translation on the standard streams.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    zentrax::makeProcessNonDumpable(); // before any secret is read
#ifndef _WIN32
    // Past a file-size limit (ulimit -f) a write then fails like one to a full disk, and ends with
    // status 2 and its line, instead of the signal ending the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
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
