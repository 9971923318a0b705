// SPDX-License-Identifier: MIT
// The standard streams on Windows, through the C runtime's descriptors. Nothing is put on a closed
// stream there, so no stream counts as closed at the start. Compiled only where CMake's WIN32 is set.
#include "process/standardstreams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <io.h>

namespace zentrax::standardstreams {

void reserve() noexcept {}

bool wasClosed(int) noexcept
{
    return false;
}

bool holdsOwnStandIn(int) noexcept
{
    return false;
}

std::size_t write(int fd, std::string_view bytes, std::string& reason)
{
    // _write takes an unsigned count and gives an int, so the pieces are at most 1 GiB.
    constexpr std::size_t Most = std::size_t{1} << 30;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const int n = _write(fd, bytes.data() + written, static_cast<unsigned>(std::min(bytes.size() - written, Most)));
        if (n <= 0) {
            reason = n < 0 ? std::strerror(errno) : "nothing was written";
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    return written;
}

std::size_t writeOutput(std::string_view bytes, std::string& reason)
{
    return write(1, bytes, reason);
}

} // namespace zentrax::standardstreams
