// SPDX-License-Identifier: MIT
// The program's standard streams: descriptors 0 to 2 held from the start, so that nothing the program
// opens later takes their numbers, and what it writes to standard output checked to its last byte.
#pragma once

#include <string>
#include <string_view>

namespace zentrax::standardstreams {

// Opens /dev/null onto each of the descriptors 0, 1 and 2 that is closed, and remembers which were.
// Without it the first files the program opens (Qt's event descriptor, the X server's socket) would
// take those numbers, and what is meant for a stream would go into them. Call it first thing in
// main(), before anything opens a file.
void reserve() noexcept;

// Writes all of bytes to standard output. False when the system refused (a full disk, a closed pipe),
// with reason its sentence, and also when standard output was closed at the start, with the sentence
// for a bad descriptor that writing to it would have given: nothing then reaches /dev/null unseen.
[[nodiscard]] bool writeOutput(std::string_view bytes, std::string& reason);

} // namespace zentrax::standardstreams
