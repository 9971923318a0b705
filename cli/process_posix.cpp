// SPDX-License-Identifier: MIT
#include "cli/process.h"

#include "process/standardstreams.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zentrax::cli {

void prepareStandardStreams() noexcept
{
    standardstreams::reserve();
    // Past a file-size limit (ulimit -f) a write then fails like one to a full disk, and ends with
    // status 2 and its line, instead of the signal ending the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
}

qsizetype writeStandardOutput(QByteArrayView bytes, QString& reason)
{
    std::string sentence;
    const std::size_t written =
        standardstreams::writeOutput({bytes.data(), static_cast<std::size_t>(bytes.size())}, sentence);
    reason = QString::fromLocal8Bit(sentence);
    return static_cast<qsizetype>(written);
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

std::vector<std::string> commandLine(int argc, char** argv)
{
    return {argv, argv + argc};
}

} // namespace zentrax::cli
