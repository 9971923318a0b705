// zentrax-cli: the window's Encrypt and Decrypt for scripts and pipes. See cliapp.h.
#include "cliapp.h"
#include "engine.h"
#include "terminalprompt.h"
#include "wipe.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Reads the whole stream into one buffer, growing it geometrically so a large text costs few copies.
bool readAll(std::FILE* stream, QByteArray& bytes)
{
    constexpr qsizetype Chunk = qsizetype{1} << 20;
    qsizetype used = 0;
    for (;;) {
        if (bytes.size() - used < Chunk) {
            bytes.resize(std::max(2 * bytes.size(), used + Chunk));
        }
        const std::size_t got =
            std::fread(bytes.data() + used, 1, static_cast<std::size_t>(bytes.size() - used), stream);
        used += static_cast<qsizetype>(got);
        if (got == 0) {
            break;
        }
    }
    bytes.resize(used);
    return std::ferror(stream) == 0;
}

bool writeAll(std::FILE* stream, const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream) ==
               static_cast<std::size_t>(bytes.size()) &&
           std::fflush(stream) == 0;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Byte for byte: no CR LF translation on the standard streams.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    zentrax::engine::exitIfRefused("zentrax-cli");
    // For its arguments(), which are decoded the platform's way (on Windows from the wide command line).
    const QCoreApplication application(argc, argv);

    zentrax::cli::Environment environment;
    environment.readInput = [](QByteArray& bytes) { return readAll(stdin, bytes); };
    if (qEnvironmentVariableIsSet("ZENTRAX_PASSWORD")) {
#ifdef _WIN32
        environment.passwordVariable = qEnvironmentVariable("ZENTRAX_PASSWORD").toUtf8();
#else
        environment.passwordVariable = qgetenv("ZENTRAX_PASSWORD"); // bytes, so bad UTF-8 is seen
#endif
    }
    environment.askPassword = zentrax::cli::askPasswordOnTerminal;

    zentrax::cli::RunResult result = zentrax::cli::run(QCoreApplication::arguments(), environment);
    if (environment.passwordVariable) {
        zentrax::wipeText(*environment.passwordVariable);
    }
    // The output of decrypt is plaintext.
    const zentrax::ScopedTextWipe wipeOut(result.out);

    if (!result.out.isEmpty() && !writeAll(stdout, result.out)) {
        std::fputs("zentrax-cli: cannot write standard output\n", stderr);
        return zentrax::cli::Refused;
    }
    if (!result.err.isEmpty()) {
        const QByteArray err = result.err.toLocal8Bit();
        std::fwrite(err.constData(), 1, static_cast<std::size_t>(err.size()), stderr);
    }
    return result.exitStatus;
}
