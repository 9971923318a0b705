// SPDX-License-Identifier: MIT
#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace zentrax::cli {

void prepareStandardStreams() noexcept
{
    // Past a file-size limit (ulimit -f) a write then fails like one to a full disk, and ends with
    // status 2 and its line, instead of the signal ending the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
}

qsizetype writeStandardOutput(QByteArrayView bytes, QString& reason)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(STDOUT_FILENO, bytes.data() + written, static_cast<std::size_t>(bytes.size() - written));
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

std::optional<SecretBytes> takePasswordVariable()
{
    // getenv gives the environment's own characters, the block the system set up and shows to others;
    // they are overwritten once copied.
    char* value = std::getenv("ZENTRAX_PASSWORD");
    if (value == nullptr) {
        return std::nullopt;
    }
    SecretBytes bytes{QByteArray(value)}; // bytes, so bad UTF-8 is seen
    secureWipe(value, std::strlen(value));
    return bytes;
}

std::vector<QByteArray> nativeArguments(int argc, char** argv)
{
    return {argv, argv + argc};
}

} // namespace zentrax::cli
