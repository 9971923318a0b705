// SPDX-License-Identifier: MIT
#include "process/standardstreams.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zentrax::standardstreams {

namespace {

bool closedAtStart[3] = {}; // entry fd: descriptor fd was closed when reserve() ran
bool ownStandIn[3] = {};    // entry fd: closed then, and now holding an anonymous file, not /dev/null

// Opens an anonymous file at the lowest free number: empty, with no name in any folder, sealed so that
// a write there (Qt's messages to a closed standard error) fails instead of growing it. -1 when the
// system has no such files.
int openAnonymousStandIn() noexcept
{
#if defined(__linux__) && defined(MFD_ALLOW_SEALING)
    const int fd = memfd_create("closed standard stream", MFD_ALLOW_SEALING);
    if (fd >= 0 && fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
#else
    return -1;
#endif
}

} // namespace

void reserve() noexcept
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        closedAtStart[fd] = true;
        // The lowest free number is fd itself, since the ones below it are open by now.
        int opened = openAnonymousStandIn();
        ownStandIn[fd] = opened == fd;
        if (opened != fd) {
            if (opened >= 0) {
                close(opened);
            }
            opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened != fd && opened >= 0) {
                close(opened);
            }
        }
    }
}

bool wasClosed(int fd) noexcept
{
    return fd >= STDIN_FILENO && fd <= STDERR_FILENO && closedAtStart[fd];
}

bool holdsOwnStandIn(int fd) noexcept
{
    return wasClosed(fd) && ownStandIn[fd];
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
