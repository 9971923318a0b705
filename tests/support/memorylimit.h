// SPDX-License-Identifier: MIT
// Runs part of a test in a child process whose address space may grow only so far, for the tests of
// what the program does when memory runs out (POSIX).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zentrax::testing {

// The child's exit status when the address-space limit could not be set.
inline constexpr int NoMemoryLimit = 23;

// Runs call in a child process whose address space may grow by headroom bytes beyond what it holds at
// the fork: everything the test had allocated, the call's input included. Every allocation of 64 KiB
// or more gets a mapping of its own, returned on release, so the headroom bounds what the call's live
// buffers add up to. Returns call's result, the child's exit status (below 256), NoMemoryLimit, or
// minus the signal that ended the child.
[[nodiscard]] int runWithHeadroom(std::size_t headroom, const std::function<int()>& call);

// Limits this process the same way: from now on its address space may grow by headroom bytes beyond
// what it holds. False when the limit could not be set.
[[nodiscard]] bool limitHeadroom(std::size_t headroom) noexcept;

// Waits for the child pid (a failed fork's -1 included) and returns what runWithHeadroom returns for it:
// its exit status, minus the signal that ended it, or -1 when there is no such child.
[[nodiscard]] int waitForChild(int pid) noexcept;

// What runWithHeadroom's result says when it is none of the call's own: "NO LIMIT", "SIGNAL n", "EXIT n".
[[nodiscard]] std::string describeChildEnd(int result);

// Lifts the limit again, so that what the call left can be checked with room enough.
void liftMemoryLimit() noexcept;

} // namespace zentrax::testing
