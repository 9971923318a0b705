// SPDX-License-Identifier: MIT
// zentrax-cli's help and version end to end.
#include "tests/cli/clichild.h"
#include "tests/support/childprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrax {
namespace {

using testing::ChildResult;

// ---- Help and version

// -o's lines say that only a regular file or a new name is replaced, and the rest written to in place.
TEST(Help, showsUsageOptionsAndAnExamplePipe)
{
    for (const char* option : {"--help", "-h"}) {
        const ChildResult r = runCli({option}, "");
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.find("to a new file beside it"), std::string::npos) << option;
        for (const char* part : {"Usage: ", "encrypt|decrypt", "--password-file <FILE>", "--utf16le", "--crlf",
                                 "ZENTRAX_PASSWORD", "| zentrax-cli decrypt", "Exit status", "-o, --output <FILE>",
                                 "a regular file or a new name takes the result only once it is complete",
                                 "a device or a pipe is written to as > would write it"}) {
            EXPECT_NE(r.out.find(part), std::string::npos) << option << " lacks " << part;
        }
    }
}

TEST(Version, isTheProgramsVersion)
{
    const ChildResult r = runCli({"--version"}, "");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, "zentrax-cli 1.00.0003\n");
    EXPECT_EQ(r.err, "");
}

} // namespace
} // namespace zentrax
