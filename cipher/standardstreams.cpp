// SPDX-License-Identifier: MIT
#include "standardstreams.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace zentrax::standardstreams {

namespace {

bool closedAtStart[3] = {}; // entry fd: descriptor fd was closed when reserve() ran

} // namespace

void reserve() noexcept
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free number is fd itself, since the ones below it are open by now.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) {
            close(opened);
        }
        closedAtStart[fd] = true;
    }
}

bool wasClosed(int fd) noexcept
{
    return fd >= STDIN_FILENO && fd <= STDERR_FILENO && closedAtStart[fd];
}

std::size_t write(int fd, std::string_view bytes, std::string& reason)
{
    if (wasClosed(fd)) {
        reason = std::strerror(EBADF);
        return 0;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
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
    return write(STDOUT_FILENO, bytes, reason);
}

} // namespace zentrax::standardstreams
