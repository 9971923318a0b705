// SPDX-License-Identifier: MIT
// zentrax-cli's password prompt on a real terminal end to end: echo off, and the terminal given back
// whatever ends or stops the prompt.
#include "tests/cli/clichild.h"
#include "tests/support/childprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace zentrax {
namespace {

using testing::ChildResult;
using testing::ChildRun;

// ---- The terminal prompt, on a pseudo-terminal of the child's own

ChildResult runOnTerminal(std::vector<std::string> environment, std::vector<testing::AtPrompt> atPrompt,
                          bool asJob = false)
{
    ChildRun run;
    run.arguments = {"encrypt"};
    run.input = "Hello";
    run.environment = std::move(environment);
    run.withTerminal = true;
    run.atPrompt = std::move(atPrompt);
    run.asJob = asJob;
    return runCliChild(run);
}

TEST(TerminalPrompt, readsThePasswordWithoutEchoingIt)
{
    const ChildResult r = runOnTerminal({}, {"secret\n"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, HelloCiphertext + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.terminal.rfind("Password: ", 0), 0U) << r.terminal;
    EXPECT_EQ(r.terminal.find("secret"), std::string::npos) << r.terminal;
    EXPECT_TRUE(r.terminalEchoes);
}

TEST(TerminalPrompt, givesTheTerminalItsEchoBackWhenInterrupted)
{
    const ChildResult r = runOnTerminal({}, {"\x03"}); // Ctrl-C, the terminal's interrupt character
    EXPECT_EQ(r.signalNumber, SIGINT);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.terminalEchoes);
    // The prompt's line is ended, so what the shell writes next starts on a line of its own.
    EXPECT_EQ(r.terminal, "Password: \r\n");
}

// Ctrl-Z at the prompt, then fg: the shell gave the terminal back with echo on, so unless the prompt
// turns it off again the password is shown as it is typed.
TEST(TerminalPrompt, turnsEchoOffAgainAndAsksAgainAfterAStopAndFg)
{
    const ChildResult r = runOnTerminal({}, {"\x1a", "secret\n"}, true); // Ctrl-Z, the suspend character
    EXPECT_EQ(r.exitStatus, 0) << r.err << r.terminal;
    EXPECT_EQ(r.out, HelloCiphertext + "\n");
    EXPECT_EQ(r.echoWhenStopped, std::vector<bool>{true}) << "the terminal must echo while the prompt is stopped";
    EXPECT_EQ(r.terminal, "Password: Password: \r\n");
    EXPECT_TRUE(r.terminalEchoes);
}

// Every signal that can be caught and whose default action ends the program, sent while the prompt
// waits with echo off: the program still ends by that signal, with the terminal as it was and the
// prompt's line ended. The faults are among them, sent as another process would send them.
class SignalAtPrompt : public ::testing::TestWithParam<int>
{
};

TEST_P(SignalAtPrompt, endsTheProgramWithTheTerminalRestored)
{
    const int signalNumber = GetParam();
    if (signalNumber == SIGRTMAX) {
        ZENTRAX_SKIP_UNDER_EMULATOR(keepsTheLastSignals);
    }
    const ChildResult r = runOnTerminal({}, {signalNumber});
    EXPECT_EQ(r.signalNumber, signalNumber) << r.err;
    EXPECT_TRUE(r.terminalEchoes);
    EXPECT_EQ(r.terminal, "Password: \r\n");
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Table, SignalAtPrompt,
                         ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE,
                                           SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGSTKFLT, SIGPWR, SIGSEGV, SIGBUS,
                                           SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGRTMIN, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& info) {
                             const char* name = sigabbrev_np(info.param);
                             return name != nullptr ? std::string(name) : "RT" + std::to_string(info.param);
                         });

// The stop signals at the prompt, each sent to the job: SIGTSTP as the suspend key sends it, SIGTTIN and
// SIGTTOU as the terminal sends them to a job that reads or sets it from the background. Each stops the
// program with echo on, and after fg the prompt asks again with echo off.
class StopAtPrompt : public ::testing::TestWithParam<int>
{
};

TEST_P(StopAtPrompt, stopsWithEchoOnAndAsksAgainAfterFg)
{
    const ChildResult r = runOnTerminal({}, {GetParam(), "secret\n"}, true);
    EXPECT_EQ(r.exitStatus, 0) << r.err << r.terminal;
    EXPECT_EQ(r.out, HelloCiphertext + "\n");
    EXPECT_EQ(r.echoWhenStopped, std::vector<bool>{true}) << "the terminal must echo while the prompt is stopped";
    EXPECT_EQ(r.terminal, "Password: Password: \r\n");
    EXPECT_TRUE(r.terminalEchoes);
}

INSTANTIATE_TEST_SUITE_P(Table, StopAtPrompt, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const ::testing::TestParamInfo<int>& info) { return sigabbrev_np(info.param); });

// The shell takes the terminal back while the prompt waits (the job goes on in the background), and
// then a signal comes: restoring the terminal from the background must not stop the program, which a
// process that sets its terminal from the background otherwise is (by SIGTTOU).
TEST(TerminalPrompt, isRestoredFromTheBackgroundWithoutStopping)
{
    const ChildResult ended = runOnTerminal({}, {{SIGTERM, true}}, true);
    EXPECT_EQ(ended.signalNumber, SIGTERM) << ended.err;
    EXPECT_EQ(ended.echoWhenStopped, std::vector<bool>{}) << "stopped while restoring the terminal";
    EXPECT_TRUE(ended.terminalEchoes);

    // Stopped from the background (a read there sends SIGTTIN), it stops with echo on, once, and asks
    // again when the shell brings it to the foreground.
    const ChildResult resumed = runOnTerminal({}, {{SIGTTIN, true}, "secret\n"}, true);
    EXPECT_EQ(resumed.exitStatus, 0) << resumed.err << resumed.terminal;
    EXPECT_EQ(resumed.out, HelloCiphertext + "\n");
    EXPECT_EQ(resumed.echoWhenStopped, std::vector<bool>{true});
    EXPECT_EQ(resumed.terminal, "Password: Password: \r\n");
    EXPECT_TRUE(resumed.terminalEchoes);
}

TEST(TerminalPrompt, refusesAnEmptyLine)
{
    const ChildResult r = runOnTerminal({}, {"\n"});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
}

TEST(TerminalPrompt, isNotShownWhenTheEnvironmentGivesThePassword)
{
    const ChildResult r = runOnTerminal({SecretVariable}, {"wrong\n"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, HelloCiphertext + "\n");
    EXPECT_EQ(r.terminal, "");
}

} // namespace
} // namespace zentrax
