// SPDX-License-Identifier: MIT
// How a run of zentrax-cli ends, for every part of it: the exit status scripts rely on and the text for
// standard error, and the refusal, the one shape of a line that says why the program stops.
#pragma once

#include <QString>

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
    QString err; // for standard error, each line ending in a line feed
};

// A refusal: status Refused and one line for standard error, "zentrax-cli: " then what.
[[nodiscard]] RunResult refuse(const QString& what);

} // namespace zentrax::cli
