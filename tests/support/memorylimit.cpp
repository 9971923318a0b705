// SPDX-License-Identifier: MIT
#include "tests/support/memorylimit.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace zentrax::testing {

namespace {

// Forks a child, caps its address space at its current size plus a headroom, and folds the way it
// ended into one int. The limit is set after the fork, so the parent keeps its own; the child
// passes its result on as an exit status, which waitForChild decodes.
constexpr int MmapThreshold = 64 * 1024;

// Bytes of address space this process holds; reads /proc without allocating. 0 when unknown.
std::size_t addressSpaceInUse()
{
    // Zeroed and read one byte short, so strtoull finds a terminator.
    char buffer[128] = {};
    const int fd = open("/proc/self/statm", O_RDONLY);
    if (fd < 0) {
        return 0;
    }
    const ssize_t length = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (length <= 0) {
        return 0;
    }
    // The first field of statm is the total size in pages; strtoull stops at the blank after it.
    const auto pages = static_cast<std::size_t>(std::strtoull(buffer, nullptr, 10));
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

bool limitHeadroom(std::size_t headroom) noexcept
{
    // Setting the threshold also stops glibc from raising it by itself later.
    mallopt(M_MMAP_THRESHOLD, MmapThreshold);
    const std::size_t inUse = addressSpaceInUse();
    rlimit limit{};
    if (inUse == 0 || getrlimit(RLIMIT_AS, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = inUse + headroom;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

int runWithHeadroom(std::size_t headroom, const std::function<int()>& call)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // _exit skips the exit handlers and stream buffers inherited from the parent.
        _exit(limitHeadroom(headroom) ? call() : NoMemoryLimit);
    }
    return waitForChild(pid);
}

int waitForChild(int pid) noexcept
{
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

std::string describeChildEnd(int result)
{
    if (result == NoMemoryLimit) {
        return "NO LIMIT";
    }
    return result < 0 ? "SIGNAL " + std::to_string(-result) : "EXIT " + std::to_string(result);
}

void liftMemoryLimit() noexcept
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0) {
        // Only the soft limit was lowered, so it may rise to the hard one again without
        // privileges.
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_AS, &limit);
    }
}

} // namespace zentrax::testing
