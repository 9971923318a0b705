// SPDX-License-Identifier: MIT
#include "standardstreams.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace zentrax::standardstreams {

namespace {

// Set by reserve() and read by writeOutput(), which therefore relies on reserve() having run
// first.
bool outputClosedAtStart = false;

} // namespace

void reserve() noexcept
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free number is fd itself, since the ones below it are open by now.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // If opening for 0 failed, the open for 1 can return 0, write-only; such a misplaced
        // descriptor is closed again.
        if (opened != fd && opened >= 0) {
            close(opened);
        }
        if (fd == STDOUT_FILENO) {
            outputClosedAtStart = true;
        }
    }
}

bool writeOutput(std::string_view bytes, std::string& reason)
{
    if (outputClosedAtStart) {
        reason = std::strerror(EBADF);
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        // A signal arrived before any byte was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero ends the loop too, which could otherwise spin forever; errno is not set then.
        if (n <= 0) {
            reason = n < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        // After a short write of 10 out of 25 bytes, 15 remain for the next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace zentrax::standardstreams
