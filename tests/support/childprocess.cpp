// SPDX-License-Identifier: MIT
#include "tests/support/childprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace zentrax::testing {

namespace {

constexpr auto Timeout = std::chrono::seconds(60);
constexpr std::string_view Prompt = "Password: ";
constexpr const char* SanitizerVariables[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

// A file descriptor closed when it goes out of scope.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) noexcept : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    [[nodiscard]] int get() const noexcept { return m_fd; }
    void reset(int fd = -1) noexcept
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

void makePipe(Fd& readEnd, Fd& writeEnd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
}

// Reads what is there into text; false at the end of the stream (for a terminal: once it is gone).
bool drain(int fd, std::string& text)
{
    char buffer[65536];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
    return got < 0 && (errno == EINTR || errno == EAGAIN);
}

// The stand-in shell's terminal, for its handler of TakeTerminal.
int g_shellTerminal = -1;

// Sent to the stand-in shell to make it take the terminal back while its job goes on running.
constexpr int TakeTerminal = SIGUSR1;

extern "C" void takeTerminalBack(int)
{
    tcsetpgrp(g_shellTerminal, getpgrp());
}

// The stand-in shell: runs program as its foreground job on terminal, and on every stop writes 'E'
// (echo on) or 'Q' (echo off) to report before it continues the job as its foreground job again; on
// TakeTerminal makes itself the foreground group. Ends as the job ended. Only async-signal-safe calls,
// as it runs between fork and execve.
[[noreturn]] void runAsJob(int terminal, const char* program, char* const* argv, char* const* envp, int report)
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &action, nullptr); // a shell takes its terminal back from the background
    g_shellTerminal = terminal;
    action.sa_handler = takeTerminalBack;
    sigaction(TakeTerminal, &action, nullptr); // the job's execve resets it
    termios shellSettings{};
    tcgetattr(terminal, &shellSettings);
    // TakeTerminal waits while the shell hands the terminal to the job (the job may show its prompt
    // before the shell gets there), so the handing over never undoes a taking back.
    sigset_t takeTerminal{};
    sigemptyset(&takeTerminal);
    sigaddset(&takeTerminal, TakeTerminal);
    sigset_t unblocked{};
    sigprocmask(SIG_BLOCK, &takeTerminal, &unblocked);
    const pid_t job = fork();
    if (job < 0) {
        _exit(126);
    }
    action.sa_handler = SIG_DFL;
    if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(terminal, getpid());
        sigaction(SIGTTOU, &action, nullptr);
        sigprocmask(SIG_SETMASK, &unblocked, nullptr);
        execve(program, argv, envp);
        _exit(127);
    }
    setpgid(job, job); // both sides, so neither runs ahead of the other
    tcsetpgrp(terminal, job);
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    for (;;) {
        int status = 0;
        const pid_t waited = waitpid(job, &status, WUNTRACED);
        if (waited < 0 && errno == EINTR) {
            continue;
        }
        if (waited != job) {
            _exit(126);
        }
        if (WIFSTOPPED(status)) {
            termios settings{};
            const char echo = tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0 ? 'E' : 'Q';
            if (write(report, &echo, 1) != 1) {
                _exit(126);
            }
            sigprocmask(SIG_BLOCK, &takeTerminal, nullptr);
            tcsetpgrp(terminal, getpgrp());
            tcsetattr(terminal, TCSADRAIN, &shellSettings);
            tcsetpgrp(terminal, job);
            sigprocmask(SIG_SETMASK, &unblocked, nullptr);
            kill(-job, SIGCONT);
            continue;
        }
        if (WIFSIGNALED(status)) {
            sigaction(WTERMSIG(status), &action, nullptr);
            raise(WTERMSIG(status));
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
    }
}

std::size_t occurrences(std::string_view text, std::string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The child's argv and envp: the program and its arguments; the run's environment and the sanitizer
// options of this process. The pointers point into this object, which therefore stays where it is.
class CommandLine
{
public:
    CommandLine(const std::string& program, const ChildRun& run) : m_environment(run.environment)
    {
        for (const char* name : SanitizerVariables) {
            if (const char* value = std::getenv(name)) {
                m_environment.push_back(std::string(name) + "=" + value);
            }
        }
        m_argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : run.arguments) {
            m_argv.push_back(const_cast<char*>(a.c_str()));
        }
        m_argv.push_back(nullptr);
        for (const std::string& e : m_environment) {
            m_envp.push_back(const_cast<char*>(e.c_str()));
        }
        m_envp.push_back(nullptr);
    }
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    [[nodiscard]] char* const* argv() const noexcept { return m_argv.data(); }
    [[nodiscard]] char* const* envp() const noexcept { return m_envp.data(); }

private:
    std::vector<std::string> m_environment;
    std::vector<char*> m_argv;
    std::vector<char*> m_envp;
};

// Both ends of the child's three standard streams and of the stand-in shell's report pipe.
struct Pipes
{
    Fd inRead, inWrite, outRead, outWrite, errRead, errWrite, reportRead, reportWrite;

    Pipes()
    {
        makePipe(inRead, inWrite);
        makePipe(outRead, outWrite);
        makePipe(errRead, errWrite);
        makePipe(reportRead, reportWrite);
    }

    // After the fork: the child's ends are the child's alone.
    void closeChildEnds() noexcept
    {
        inRead.reset();
        outWrite.reset();
        errWrite.reset();
        reportWrite.reset();
    }
};

// A pseudo-terminal for the child, or none (both descriptors -1) when the run asks for none.
struct Terminal
{
    Fd master;
    Fd slave; // held open here too, so the terminal does not hang up (and read as ended) before the child opens it
    std::string path;

    explicit Terminal(bool wanted)
    {
        if (!wanted) {
            return;
        }
        master.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (master.get() < 0 || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) {
            throw std::runtime_error("cannot open a pseudo-terminal");
        }
        path = ptsname(master.get());
        slave.reset(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (slave.get() < 0) {
            throw std::runtime_error("cannot open " + path);
        }
    }
};

// The child's side of the fork: its own session, the terminal as its controlling terminal, the pipes as
// its standard streams, then the program (or the stand-in shell that runs it). Only async-signal-safe
// calls, as it runs between fork and execve.
[[noreturn]] void becomeChild(const std::string& program, const ChildRun& run, const CommandLine& commandLine,
                              const Pipes& pipes, const Terminal& terminal)
{
    struct sigaction defaultAction
    {
    };
    defaultAction.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaultAction, nullptr);
    setsid(); // no controlling terminal, unless the next open gives it one
    if (!run.directory.empty() && chdir(run.directory.c_str()) != 0) {
        _exit(126);
    }
    rlimit coreSize{};
    if (run.coreFiles && getrlimit(RLIMIT_CORE, &coreSize) == 0) {
        coreSize.rlim_cur = coreSize.rlim_max;
        setrlimit(RLIMIT_CORE, &coreSize);
    }
    rlimit addressSpace{};
    if (run.addressSpace > 0 && getrlimit(RLIMIT_AS, &addressSpace) == 0) {
        addressSpace.rlim_cur = run.addressSpace;
        setrlimit(RLIMIT_AS, &addressSpace);
    }
    const int controlling = run.withTerminal ? open(terminal.path.c_str(), O_RDWR | O_CLOEXEC) : -1;
    if (run.withTerminal && controlling < 0) {
        _exit(126);
    }
    const int input = run.inputFile.empty() ? pipes.inRead.get() : open(run.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0 || dup2(input, 0) < 0 || dup2(pipes.outWrite.get(), 1) < 0 || dup2(pipes.errWrite.get(), 2) < 0) {
        _exit(126);
    }
    if (run.withTerminal && run.asJob) {
        // The shell does not exec, so close-on-exec does not close these: the test's ends of the
        // pipes, which would keep the job's standard input from ending.
        for (const int fd : {pipes.inWrite.get(), pipes.outRead.get(), pipes.errRead.get(), pipes.reportRead.get(),
                             terminal.master.get()}) {
            close(fd);
        }
        runAsJob(controlling, program.c_str(), commandLine.argv(), commandLine.envp(), pipes.reportWrite.get());
    }
    execve(program.c_str(), commandLine.argv(), commandLine.envp());
    _exit(127);
}

// The child's standard input: written as fast as the pipe takes it, then closed, or, when the run has
// whileRunning, held open until that first returns true.
class InputFeed
{
public:
    InputFeed(const ChildRun& run, Fd& pipe) noexcept
        : m_run(run), m_pipe(pipe), m_written(run.input.empty()), m_held(static_cast<bool>(run.whileRunning))
    {
        fcntl(m_pipe.get(), F_SETFL, O_NONBLOCK);
        closeWhenDone();
    }

    // The descriptor to poll for room, -1 once everything is written.
    [[nodiscard]] int pollable() const noexcept { return m_written ? -1 : m_pipe.get(); }

    void writeSome() noexcept
    {
        const ssize_t n = write(m_pipe.get(), m_run.input.data() + m_offset, m_run.input.size() - m_offset);
        if (n > 0) {
            m_offset += static_cast<std::size_t>(n);
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            m_pipe.reset(); // the child closed its end
            m_written = true;
        } else if (m_offset == m_run.input.size()) {
            m_written = true;
            closeWhenDone();
        }
    }

    void tick(pid_t pid)
    {
        if (m_held && m_run.whileRunning(pid)) {
            m_held = false;
            closeWhenDone();
        }
    }

private:
    void closeWhenDone() noexcept
    {
        if (m_written && !m_held) {
            m_pipe.reset();
        }
    }

    const ChildRun& m_run;
    Fd& m_pipe;
    std::size_t m_offset = 0;
    bool m_written;
    bool m_held;
};

// Whether process is asleep ('S' in /proc/PID/stat, which any user may read). Once the prompt is
// shown, the only place the program sleeps is its read of the terminal.
bool isAsleep(pid_t process)
{
    const Fd file(open(("/proc/" + std::to_string(process) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return false;
    }
    std::string stat;
    while (drain(file.get(), stat)) {
    }
    // "PID (NAME) STATE ...": the name may hold blanks and parentheses, so the state follows the last ')'.
    const std::size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'S';
}

// Asks done every millisecond until it holds; throws failure once Timeout has passed without it.
void waitUntil(const std::function<bool()>& done, const char* failure)
{
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error(failure);
        }
        usleep(1000);
    }
}

// Makes the stand-in shell (pid) take the terminal back from the job, and waits until it has; gives the
// job's process group. Waits first until the job is in its read of the terminal: taken away between the
// prompt and the read, the terminal would make the read stop the job (SIGTTIN), and the shell would hand
// the terminal back at once.
pid_t moveJobToBackground(pid_t pid, const Terminal& terminal)
{
    const pid_t job = tcgetpgrp(terminal.master.get());
    waitUntil([&] { return job <= 0 || isAsleep(job); }, "the job never waited for its input");
    if (job < 0 || kill(pid, TakeTerminal) != 0) {
        throw std::runtime_error("cannot ask the stand-in shell to take the terminal");
    }
    waitUntil([&] { return tcgetpgrp(terminal.master.get()) != job; }, "the stand-in shell did not take the terminal");
    return job;
}

// Does the next of the run's steps once the prompt has appeared once more than steps were done so far.
void actWhenAsked(pid_t pid, const ChildRun& run, const Terminal& terminal, const std::string& shown,
                  std::size_t& done)
{
    if (done >= run.atPrompt.size() || terminal.master.get() < 0 || occurrences(shown, Prompt) <= done) {
        return;
    }
    const AtPrompt& step = run.atPrompt[done++];
    pid_t group = step.signalNumber != 0 ? tcgetpgrp(terminal.master.get()) : 0;
    if (step.shellTakesTerminal) {
        group = moveJobToBackground(pid, terminal);
    }
    if (step.signalNumber != 0 && (group <= 0 || kill(-group, step.signalNumber) != 0)) {
        throw std::runtime_error("cannot signal the terminal's job");
    }
    const std::string& line = step.typed;
    if (write(terminal.master.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        throw std::runtime_error("cannot type on the pseudo-terminal");
    }
}

// Feeds the child its input and the typed lines, and collects its output and what it writes to its
// terminal, until it has closed its standard output and standard error (or the timeout kills it).
void pumpUntilClosed(pid_t pid, const ChildRun& run, Pipes& pipes, Terminal& terminal, ChildResult& result)
{
    InputFeed input(run, pipes.inWrite);
    std::size_t done = 0;
    bool outOpen = true;
    bool errOpen = true;
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    while (outOpen || errOpen) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[4] = {{outOpen ? pipes.outRead.get() : -1, POLLIN, 0},
                         {errOpen ? pipes.errRead.get() : -1, POLLIN, 0},
                         {input.pollable(), POLLOUT, 0},
                         {terminal.master.get(), POLLIN, 0}};
        if (poll(fds, 4, 100) < 0 && errno != EINTR) {
            throw std::runtime_error("poll failed");
        }
        if (fds[0].revents != 0) {
            outOpen = drain(pipes.outRead.get(), result.out);
        }
        if (fds[1].revents != 0) {
            errOpen = drain(pipes.errRead.get(), result.err);
        }
        if (fds[2].revents != 0) {
            input.writeSome();
        }
        input.tick(pid);
        if (fds[3].revents != 0 && !drain(terminal.master.get(), result.terminal)) {
            terminal.master.reset();
        }
        actWhenAsked(pid, run, terminal, result.terminal, done);
    }
}

// Waits for the child and fills in how it ended, the rest of its terminal output, the shell's reports
// and the terminal's echo setting.
void finish(pid_t pid, Pipes& pipes, Terminal& terminal, ChildResult& result)
{
    int status = 0;
    waitpid(pid, &status, 0);
    // What the child wrote to its terminal last (the line feed after the prompt) may still be unread.
    while (terminal.master.get() >= 0) {
        pollfd fd{terminal.master.get(), POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0 || !drain(terminal.master.get(), result.terminal)) {
            break;
        }
    }
    std::string reports;
    while (drain(pipes.reportRead.get(), reports)) {
    }
    for (const char report : reports) {
        result.echoWhenStopped.push_back(report == 'E');
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signalNumber = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.coreDumped = WIFSIGNALED(status) && WCOREDUMP(status);
    termios settings{};
    result.terminalEchoes =
        terminal.slave.get() >= 0 && tcgetattr(terminal.slave.get(), &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

} // namespace

namespace emulator {
namespace {
constexpr bool Emulated =
#if defined(ZENTRAX_UNDER_EMULATOR)
    true;
#else
    false;
#endif
} // namespace

std::string_view writesItsOwnCoreFiles() noexcept
{
    return Emulated ? "it writes a guest's core file itself, whatever the guest told the system" : "";
}

std::string_view takesTheAddressSpaceLimit() noexcept
{
    return Emulated ? "an address-space limit binds qemu, which maps its guest's memory its own way" : "";
}

std::string_view showsItsOwnEnvironment() noexcept
{
    return Emulated ? "the system shows the environment qemu was given, not the guest's own copy of it" : "";
}

std::string_view keepsTheLastSignals() noexcept
{
    return Emulated ? "it keeps the last real-time signals for itself, so a guest cannot send SIGRTMAX" : "";
}
} // namespace emulator

ChildResult runChild(const std::string& program, const ChildRun& run)
{
    // A child that stops reading early must not end the test with SIGPIPE; the child resets it.
    std::signal(SIGPIPE, SIG_IGN);

    const CommandLine commandLine(program, run);
    Pipes pipes;
    Terminal terminal(run.withTerminal);
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        becomeChild(program, run, commandLine, pipes, terminal);
    }
    pipes.closeChildEnds();

    ChildResult result;
    pumpUntilClosed(pid, run, pipes, terminal, result);
    finish(pid, pipes, terminal, result);
    return result;
}

} // namespace zentrax::testing
