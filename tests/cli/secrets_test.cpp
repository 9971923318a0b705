// SPDX-License-Identifier: MIT
// Both programs keep their secrets out of reach of other processes: a signal that ends them leaves no
// core file, and zentrax-cli leaves no password in its environment once it has read it; the password
// it holds is in a buffer no other string shares.
#include "cli/secrets.h"
#include "codec/modaes.h"
#include "tests/support/childprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zentrax {
namespace {

using testing::ChildResult;
using testing::ChildRun;

// The state letter of /proc/PID/stat ('S' asleep, 'R' running ...), or '?'.
char processState(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end = line.rfind(')'); // the name in parentheses may hold anything
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
}

struct Quit
{
    ChildResult child;
    bool coreFileLeft = false;
};

// Runs program with core files allowed, in a directory of its own, and once it has been asleep at
// three checks in a row (past its start-up, waiting for input) ends it with SIGQUIT, whose default
// action writes a core file.
Quit quitWhileWaiting(const std::string& program, std::vector<std::string> arguments,
                      std::vector<std::string> environment)
{
    static int counter = 0;
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() /
        ("zentrax-core-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directory(directory);
    ChildRun run;
    run.arguments = std::move(arguments);
    run.environment = std::move(environment);
    run.directory = directory.string();
    run.coreFiles = true;
    int asleep = 0;
    run.whileRunning = [&asleep](int pid) {
        asleep = processState(pid) == 'S' ? asleep + 1 : 0;
        if (asleep == 3) {
            kill(pid, SIGQUIT);
        }
        return false;
    };
    Quit quit{testing::runChild(program, run)};
    quit.coreFileLeft = !std::filesystem::is_empty(directory);
    std::filesystem::remove_all(directory);
    return quit;
}

struct Program
{
    const char* name;
    std::string path;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
};

TEST(CoreFiles, areNotWrittenWhenASignalEndsEitherProgram)
{
    ZENTRAX_SKIP_UNDER_EMULATOR(writesItsOwnCoreFiles);
    const Quit control = quitWhileWaiting("/bin/sleep", {"60"}, {});
    ASSERT_EQ(control.child.signalNumber, SIGQUIT);
    if (!control.child.coreDumped) {
        GTEST_SKIP() << "this system writes no core file even of a program that allows one";
    }
    std::vector<Program> programs = {
        {"zentrax-cli waiting for the text", ZENTRAX_CLI, {"encrypt"}, {"ZENTRAX_PASSWORD=secret"}}};
#ifdef ZENTRAX_WINDOW
    programs.push_back({"the window", ZENTRAX_WINDOW, {}, {"QT_QPA_PLATFORM=offscreen"}});
#endif
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        const Quit quit = quitWhileWaiting(program.path, program.arguments, program.environment);
        EXPECT_EQ(quit.child.signalNumber, SIGQUIT) << quit.child.err;
        EXPECT_FALSE(quit.child.coreDumped);
        EXPECT_FALSE(quit.coreFileLeft);
    }
}

TEST(PasswordVariable, isOverwrittenInTheEnvironmentOnceRead)
{
    ZENTRAX_SKIP_UNDER_EMULATOR(showsItsOwnEnvironment);
    const std::string password = "hunter2";
    const std::string wiped = "ZENTRAX_PASSWORD=" + std::string(password.size(), '\0');
    ChildRun run;
    run.arguments = {"encrypt"};
    run.input = "Hello";
    run.environment = {"ZENTRAX_PASSWORD=" + password};
    bool readable = true;
    // The text is held back until the environment the system shows of the process has changed.
    run.whileRunning = [&](int pid) {
        std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
        readable = file.is_open();
        const std::string environment{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        return !readable || environment.find(wiped) != std::string::npos;
    };
    const ChildResult r = testing::runChild(ZENTRAX_CLI, run);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::u16string digits = modAES::EncryptToHex(u"Hello", u"hunter2");
    EXPECT_EQ(r.out, std::string(digits.begin(), digits.end()) + "\n");
    if (!readable) {
        GTEST_SKIP() << "only a privileged user may read the environment of a non-dumpable process";
    }
}

// A short string moves by copying its characters out of its own buffer, which the string keeps; the
// secret wipes them there, so what it took is nowhere else.
TEST(SecretBytes, leavesNothingInTheShortStringItTakes)
{
    std::string held = "hunter2";
    const char* buffer = held.data();
    ASSERT_LT(held.size(), held.capacity()); // a short string, held in the object itself
    {
        const cli::SecretBytes secret(std::move(held));
        EXPECT_NE(secret.view().data(), buffer);
        EXPECT_EQ(cli::bytesOf(secret), "hunter2");
        EXPECT_EQ(std::string_view(buffer, 7), std::string(7, '\0'));
    }
}

} // namespace
} // namespace zentrax
