// SPDX-License-Identifier: MIT
// Runs a program as a child process for the end-to-end tests: chosen arguments and environment,
// bytes on its standard input, its standard output and standard error captured, and optionally a
// pseudo-terminal as its controlling terminal on which lines are typed when it asks for them, where it
// may run as a job of a stand-in shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentrax::testing {

// What happens on the child's terminal once "Password: " has appeared there one more time, in this
// order: the stand-in shell takes the terminal back, a signal is sent, a line is typed.
struct AtPrompt
{
    // Implicit, so that a list of lines to type reads as one.
    AtPrompt(const char* line) : typed(line) {}
    AtPrompt(std::string line) : typed(std::move(line)) {}
    AtPrompt(int signalNumber, bool toBackground = false)
        : signalNumber(signalNumber), shellTakesTerminal(toBackground)
    {
    }

    std::string typed;
    // Sent to the terminal's foreground process group, as a terminal sends the signals of its keys; with
    // shellTakesTerminal, to the job's group that was in the foreground until then. 0: none.
    int signalNumber = 0;
    // As a job only: the shell makes itself the terminal's foreground group while the job goes on
    // running, now in the background (as a shell does when it takes the terminal back from a job).
    bool shellTakesTerminal = false;
};

struct ChildRun
{
    std::vector<std::string> arguments;   // after the program's name
    std::vector<std::string> environment; // "NAME=value"; the child's whole environment
    std::string input;                    // written to its standard input, which is then closed
    // Gives the child a pseudo-terminal of its own (otherwise it has none: it runs in a new session).
    bool withTerminal = false;
    // The k-th is done once "Password: " has appeared on the terminal k times.
    std::vector<AtPrompt> atPrompt;
    // With a terminal: the child runs as the foreground job of a stand-in shell, which, when the job
    // stops, takes the terminal back with the settings it found at the start (echo on), as shells do,
    // and at once hands it back and continues the job, as fg does.
    bool asJob = false;
    std::string inputFile;        // read as its standard input in place of input (a file or a device)
    std::size_t addressSpace = 0; // bytes its address space may take (the soft limit); 0: no limit
    std::string directory;        // the child's working directory; empty: this process's
    bool coreFiles = false;       // the child may write core files (its core size limit raised to the hard limit)
    // Called about every 100 ms while the child runs, with its process id. Once set, the child's
    // standard input stays open after the input is written, until this first returns true.
    std::function<bool(int pid)> whileRunning;
};

struct ChildResult
{
    int exitStatus = -1;     // -1 when the child did not exit normally (a signal, or killed after a timeout)
    int signalNumber = 0;    // the signal that ended it, if one did
    bool coreDumped = false; // whether the system wrote a core file of it as it ended
    std::string out;
    std::string err;
    std::string terminal;        // everything the child wrote to its terminal
    bool terminalEchoes = false; // whether the terminal echoes typing once the child has ended
    // As a job: for each time it stopped, whether the terminal echoed typing at that moment.
    std::vector<bool> echoWhenStopped;
};

// Runs program to its end. The sanitizer options of this process (ASAN_OPTIONS and the like) are
// passed on, so the child is checked as strictly as the test itself. Throws std::runtime_error when
// the child cannot be started.
ChildResult runChild(const std::string& program, const ChildRun& run);

// The limits of qemu-user, under which a cross build's test program and its children run, each with the
// reason; none in a native build. Tests of what the system does for a native process skip with it:
namespace emulator {
// qemu writes a guest's core file itself, whatever the guest told the system about core files.
[[nodiscard]] std::string_view writesItsOwnCoreFiles() noexcept;
// An address-space limit binds qemu, which maps its guest's memory in its own way, not the guest.
[[nodiscard]] std::string_view takesTheAddressSpaceLimit() noexcept;
// The system shows the environment qemu was given (/proc/<pid>/environ), not the guest's own copy.
[[nodiscard]] std::string_view showsItsOwnEnvironment() noexcept;
// qemu keeps the last real-time signals for itself: a guest cannot send SIGRTMAX.
[[nodiscard]] std::string_view keepsTheLastSignals() noexcept;
} // namespace emulator

// Skips the running test with the reason, when the emulator has that limit (an empty reason: none).
#define ZENTRAX_SKIP_UNDER_EMULATOR(limit)                                                                             \
    do {                                                                                                               \
        if (const std::string_view why = ::zentrax::testing::emulator::limit(); !why.empty()) {                        \
            GTEST_SKIP() << "under qemu-user: " << why;                                                                \
        }                                                                                                              \
    } while (false)

} // namespace zentrax::testing
