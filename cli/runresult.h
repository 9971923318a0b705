// SPDX-License-Identifier: MIT
// How a run of zentrax-cli ends, for every part of it: the exit status scripts rely on and the text for
// standard error, and the refusal, the one shape of a line that says why the program stops.
#pragma once

#include <string>
#include <string_view>

namespace zentrax::cli {

// The exit statuses scripts rely on.
enum ExitStatus : int
{
    Done = 0,
    WrongPassword = 1, // whenever the window would show the invalid-password box
    Refused = 2,       // usage, empty input, malformed ciphertext text, bad encoding, no password, and
                       // output that could not be written (then standard error says whether any was)
};

struct RunResult
{
    int exitStatus = Done;
    std::string err; // for standard error, UTF-8, each line ending in a line feed
};

// A refusal: status Refused and one line for standard error, "zentrax-cli: " then what, where each
// byte that begins no well-formed UTF-8 sequence (of a file name, say) shows as U+FFFD.
[[nodiscard]] RunResult refuse(std::string_view what);

} // namespace zentrax::cli
