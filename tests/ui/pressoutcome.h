// SPDX-License-Identifier: MIT
// How a press under a memory limit ended (zentrax_press_probe's exit status), beside NoMemoryLimit
// (memorylimit.h).
#pragma once

namespace zentrax::testing {

enum PressOutcome : int
{
    Kept = 30,     // the text and the password are as they were
    Replaced = 31, // the text is the press's right result, the password as it was, no box shown
    Wrong = 32,    // anything else
    Threw = 33,    // an exception left the handler
    NoWindow = 34, // the window did not show
    Usage = 35,    // the probe's command line was wrong
};

} // namespace zentrax::testing
