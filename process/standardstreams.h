// SPDX-License-Identifier: MIT
// The program's standard streams, for every native front end: descriptors 0 to 2 held from the start,
// so that nothing the program opens later takes their numbers, and what it writes to them counted to
// its last byte. On POSIX systems (standardstreams_posix.cpp); on Windows (standardstreams_windows.cpp)
// nothing is put on a closed stream, so no stream counts as closed, and writes go through the C runtime.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zentrax::standardstreams {

// Puts a stand-in file onto each of the descriptors 0, 1 and 2 that is closed, and remembers which were.
// Without it the first files the program opens (Qt's event descriptor, the X server's socket) would
// take those numbers, and what is meant for a stream would go into them. On Linux the stand-in is an
// anonymous file of the descriptor's own, empty and sealed against writing, which no name but the
// descriptor's (/dev/stdout, /dev/fd/N, /proc/self/fd/N) leads to; elsewhere, or where the system lacks
// such files, it is /dev/null. Call it first thing in main(), before anything opens a file.
void reserve() noexcept;

// Whether descriptor fd (0, 1 or 2) was closed when reserve() ran, so that it holds a stand-in now.
[[nodiscard]] bool wasClosed(int fd) noexcept;

// Whether descriptor fd was closed when reserve() ran and its stand-in is a file of its own (not
// /dev/null): a name that leads to that file then names the closed stream and nothing else.
[[nodiscard]] bool holdsOwnStandIn(int fd) noexcept;

// Writes bytes to descriptor fd and gives how many were written: all of them, or fewer when the system
// refused (a full disk, a closed pipe) with reason its sentence. A write cut short or interrupted by a
// signal is made again. For a standard stream that was closed at the start nothing is written, with
// the sentence for a bad descriptor that writing to it would have given: nothing reaches /dev/null
// unseen.
[[nodiscard]] std::size_t write(int fd, std::string_view bytes, std::string& reason);

// write() to standard output.
[[nodiscard]] std::size_t writeOutput(std::string_view bytes, std::string& reason);

} // namespace zentrax::standardstreams
