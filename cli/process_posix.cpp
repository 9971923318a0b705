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

std::size_t writeStandardOutput(std::string_view bytes, std::string& reason)
{
    return standardstreams::writeOutput(bytes, reason);
}

std::optional<SecretBytes> takePasswordVariable()
{
    // getenv gives the environment's own characters, the block the system set up and shows to others;
    // they are overwritten once copied.
    char* value = std::getenv("ZENTRAX_PASSWORD");
    if (value == nullptr) {
        return std::nullopt;
    }
    SecretBytes bytes{std::string(value)}; // bytes, so bad UTF-8 is seen
    secureWipe(value, std::strlen(value));
    return bytes;
}

std::vector<std::string> commandLine(int argc, char** argv)
{
    return {argv, argv + argc};
}

} // namespace zentrax::cli
