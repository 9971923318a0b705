// SPDX-License-Identifier: MIT
// The other user of the -o race tests: exchanges two names in a folder (renameat2 with RENAME_EXCHANGE)
// each time a file is opened or made in one of the watched folders, so the exchange lands right after
// the step of zentrax-cli that caused it, or, with no folder to watch, over and over without pause; and
// counts the exchanges in a counter file the test maps too, so the test sees that they happened while
// the program ran. Prints "ready" once it watches; runs until it is ended by a signal.
// Usage: nameswapper COUNTER FOLDER FIRST SECOND [WATCHED...]
#include <atomic>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: nameswapper COUNTER FOLDER FIRST SECOND [WATCHED...]\n");
        return 2;
    }
    const int counterFile = open(argv[1], O_RDWR | O_CLOEXEC);
    const int folder = open(argv[2], O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int events = inotify_init1(IN_CLOEXEC);
    if (counterFile < 0 || folder < 0 || events < 0) {
        std::perror("nameswapper");
        return 2;
    }
    void* mapped = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, counterFile, 0);
    if (mapped == MAP_FAILED) {
        std::perror("nameswapper: mmap");
        return 2;
    }
    std::atomic_ref<std::uint64_t> exchanges(*static_cast<std::uint64_t*>(mapped));
    for (int i = 5; i < argc; ++i) {
        if (inotify_add_watch(events, argv[i], IN_OPEN | IN_CREATE) < 0) {
            std::perror(argv[i]);
            return 2;
        }
    }
    std::puts("ready");
    std::fflush(stdout);
    while (argc == 5) {
        if (renameat2(folder, argv[3], folder, argv[4], RENAME_EXCHANGE) == 0) {
            exchanges.fetch_add(1);
        }
    }
    alignas(inotify_event) char buffer[4096];
    while (read(events, buffer, sizeof buffer) > 0) {
        if (renameat2(folder, argv[3], folder, argv[4], RENAME_EXCHANGE) == 0) {
            exchanges.fetch_add(1);
        }
    }
    return 0;
}
