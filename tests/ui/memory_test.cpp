// SPDX-License-Identifier: MIT
// The window when memory runs out: an Encrypt or Decrypt press on a text of 1 Mi code units, in a
// probe process whose address space may grow only so far beyond what the window already holds.
// Whatever the room, the press ends with the text and the password exactly as they were or with the
// right result; nothing leaves the handler, and the program does not end.
#include "tests/support/memorylimit.h"
#include "tests/support/sanitizers.h"
#include "tests/ui/pressoutcome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace zentrax::testing {
namespace {

constexpr std::size_t MiB = 1024 * 1024;

std::string describe(int outcome)
{
    switch (outcome) {
    case Kept:
        return "kept";
    case Replaced:
        return "replaced";
    case Wrong:
        return "WRONG";
    case Threw:
        return "THREW";
    default:
        return describeChildEnd(outcome);
    }
}

// Runs the probe; its exit status, or minus the signal that ended it.
int runProbe(const char* command, std::size_t headroom)
{
    const std::string room = std::to_string(headroom);
    const pid_t pid = fork();
    if (pid == 0) {
        // Qt's complaints about fonts for the text's scripts are no part of the outcome.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execl(ZENTRAX_PRESS_PROBE, ZENTRAX_PRESS_PROBE, command, room.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return waitForChild(pid);
}

void expectKeptUntilRoomEnough(const char* command)
{
#ifdef ZENTRAX_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of shadow address space, so no address-space limit "
                    "can be set below it";
#endif
    std::vector<int> outcomes;
    std::string seen;
    // The smallest room holds no copy of the text; the largest holds the press and the new text's
    // layout with room to spare (here Encrypt needs 76 MiB, Decrypt 17 MiB).
    for (std::size_t headroom = MiB / 2; headroom <= 120 * MiB; headroom += 8 * MiB) {
        outcomes.push_back(runProbe(command, headroom));
        seen += std::to_string(headroom / MiB) + " MiB " + describe(outcomes.back()) + ", ";
    }
    std::printf("%s by headroom: %s\n", command, seen.c_str());
    for (const int outcome : outcomes) {
        EXPECT_TRUE(outcome == Kept || outcome == Replaced) << seen;
    }
    EXPECT_EQ(outcomes.front(), Kept) << seen;
    EXPECT_EQ(outcomes.back(), Replaced) << "room enough: " << seen;
    EXPECT_TRUE(std::is_sorted(outcomes.begin(), outcomes.end())) << seen;
}

TEST(WindowMemoryFault, encryptKeepsTheTextUntilItsCiphertextFits)
{
    expectKeptUntilRoomEnough("encrypt");
}

TEST(WindowMemoryFault, decryptKeepsTheCiphertextUntilItsTextFits)
{
    expectKeptUntilRoomEnough("decrypt");
}

} // namespace
} // namespace zentrax::testing
