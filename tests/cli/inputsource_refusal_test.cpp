// SPDX-License-Identifier: MIT
// The sources zentrax-cli refuses with the reason: the password files it refuses before reading a byte of
// them (the file standard input reads, by any of its names, which would take the text's first bytes as
// the password, or the password line as text; a terminal, which would show the password as it is typed),
// and a standard input that cannot be read, with the system's reason.
#include "tests/cli/clichild.h"
#include "tests/support/childprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrax {
namespace {

using testing::ChildResult;
using testing::ChildRun;

const std::string StandardInputRefused =
    "is standard input, which holds the text; give the password in a file of its own, in ZENTRAX_PASSWORD or "
    "at the prompt\n";

TEST(PasswordFileThatIsStandardInput, isRefusedByEveryNameOfIt)
{
    struct Row
    {
        const char* what;
        std::string name;
        bool fromFile; // standard input is the file named, else a pipe
    };
    const TempFile notes("pw\nthe notes");
    const Row rows[] = {
        {"/dev/stdin", "/dev/stdin", false},
        {"/dev/fd/0", "/dev/fd/0", false},
        {"/proc/self/fd/0", "/proc/self/fd/0", false},
        {"the file itself", notes.path(), true},
        {"/dev/stdin from a file", "/dev/stdin", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ChildRun run;
        run.arguments = {"encrypt", "--password-file", row.name};
        if (row.fromFile) {
            run.inputFile = notes.path();
        } else {
            run.input = "pw\nthe notes";
        }
        const ChildResult r = runCliChild(run);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "zentrax-cli: the password file '" + row.name + "' " + StandardInputRefused);
    }
}

TEST(PasswordFileThatIsATerminal, isRefusedPointingToThePrompt)
{
    ChildRun run;
    run.arguments = {"encrypt", "--password-file", "/dev/tty"};
    run.input = "Hello";
    run.withTerminal = true;
    const ChildResult r = runCliChild(run);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zentrax-cli: the password file '/dev/tty' is a terminal, which shows the password as it is "
                     "typed; without --password-file the prompt reads the terminal with echo off\n");
}

TEST(StandardInputThatIsAFolder, isRefusedWithTheSystemsReason)
{
    ChildRun run;
    run.arguments = {"encrypt"};
    // The root folder; assigned as one character, since g++ 12 warns falsely (-Wrestrict) on = "/".
    run.inputFile.assign(1, '/');
    run.environment = {passwordVariable("pw")};
    const ChildResult r = runCliChild(run);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zentrax-cli: cannot read standard input: Is a directory\n");
}

} // namespace
} // namespace zentrax
