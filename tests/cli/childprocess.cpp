#include "childprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <stdexcept>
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

// The stand-in shell: runs program as its foreground job on terminal, and on every stop writes 'E'
// (echo on) or 'Q' (echo off) to report before it continues the job. Ends as the job ended. Only
// async-signal-safe calls, as it runs between fork and execve.
[[noreturn]] void runAsJob(int terminal, const char* program, char* const* argv, char* const* envp, int report)
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &action, nullptr); // a shell takes its terminal back from the background
    termios shellSettings{};
    tcgetattr(terminal, &shellSettings);
    const pid_t job = fork();
    if (job < 0) {
        _exit(126);
    }
    action.sa_handler = SIG_DFL;
    if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(terminal, getpid());
        sigaction(SIGTTOU, &action, nullptr);
        execve(program, argv, envp);
        _exit(127);
    }
    setpgid(job, job); // both sides, so neither runs ahead of the other
    tcsetpgrp(terminal, job);
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) {
            _exit(126);
        }
        if (WIFSTOPPED(status)) {
            termios settings{};
            const char echo = tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0 ? 'E' : 'Q';
            if (write(report, &echo, 1) != 1) {
                _exit(126);
            }
            tcsetpgrp(terminal, getpgrp());
            tcsetattr(terminal, TCSADRAIN, &shellSettings);
            tcsetpgrp(terminal, job);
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

} // namespace

ChildResult runChild(const std::string& program, const ChildRun& run)
{
    // A child that stops reading early must not end the test with SIGPIPE; the child resets it.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> environment = run.environment;
    for (const char* name : SanitizerVariables) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : run.arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);

    Fd inRead, inWrite, outRead, outWrite, errRead, errWrite, reportRead, reportWrite, master, slave;
    makePipe(inRead, inWrite);
    makePipe(outRead, outWrite);
    makePipe(errRead, errWrite);
    makePipe(reportRead, reportWrite);
    std::string terminalPath;
    if (run.withTerminal) {
        master.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (master.get() < 0 || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) {
            throw std::runtime_error("cannot open a pseudo-terminal");
        }
        terminalPath = ptsname(master.get());
        // Held open here too, so the terminal does not hang up (and read as ended) before the child opens it.
        slave.reset(open(terminalPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (slave.get() < 0) {
            throw std::runtime_error("cannot open " + terminalPath);
        }
    }

    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to execve.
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
        const int terminal = run.withTerminal ? open(terminalPath.c_str(), O_RDWR | O_CLOEXEC) : -1;
        if (run.withTerminal && terminal < 0) {
            _exit(126);
        }
        if (dup2(inRead.get(), 0) < 0 || dup2(outWrite.get(), 1) < 0 || dup2(errWrite.get(), 2) < 0) {
            _exit(126);
        }
        if (run.withTerminal && run.asJob) {
            // The shell does not exec, so close-on-exec does not close these: the test's ends of the
            // pipes, which would keep the job's standard input from ending.
            for (const int fd : {inWrite.get(), outRead.get(), errRead.get(), reportRead.get(), master.get()}) {
                close(fd);
            }
            runAsJob(terminal, program.c_str(), argv.data(), envp.data(), reportWrite.get());
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    inRead.reset();
    outWrite.reset();
    errWrite.reset();
    reportWrite.reset();
    fcntl(inWrite.get(), F_SETFL, O_NONBLOCK);

    ChildResult result;
    std::size_t written = 0;
    std::size_t typed = 0;
    bool outOpen = true;
    bool errOpen = true;
    bool inputWritten = run.input.empty();
    bool inputHeld = static_cast<bool>(run.whileRunning);
    if (inputWritten && !inputHeld) {
        inWrite.reset();
    }
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    while (outOpen || errOpen) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[4] = {{outOpen ? outRead.get() : -1, POLLIN, 0},
                         {errOpen ? errRead.get() : -1, POLLIN, 0},
                         {inputWritten ? -1 : inWrite.get(), POLLOUT, 0},
                         {master.get(), POLLIN, 0}};
        if (poll(fds, 4, 100) < 0 && errno != EINTR) {
            throw std::runtime_error("poll failed");
        }
        if (fds[0].revents != 0) {
            outOpen = drain(outRead.get(), result.out);
        }
        if (fds[1].revents != 0) {
            errOpen = drain(errRead.get(), result.err);
        }
        if (fds[2].revents != 0) {
            const ssize_t n = write(inWrite.get(), run.input.data() + written, run.input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                inWrite.reset(); // the child closed its end
                inputWritten = true;
            } else if (written == run.input.size()) {
                inputWritten = true;
                if (!inputHeld) {
                    inWrite.reset();
                }
            }
        }
        if (inputHeld && run.whileRunning(pid)) {
            inputHeld = false;
            if (inputWritten) {
                inWrite.reset();
            }
        }
        if (fds[3].revents != 0 && !drain(master.get(), result.terminal)) {
            master.reset();
        }
        if (typed < run.typed.size() && master.get() >= 0 && occurrences(result.terminal, Prompt) > typed) {
            const std::string& line = run.typed[typed];
            if (write(master.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                throw std::runtime_error("cannot type on the pseudo-terminal");
            }
            ++typed;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // What the child wrote to its terminal last (the line feed after the prompt) may still be unread.
    while (master.get() >= 0) {
        pollfd fd{master.get(), POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0 || !drain(master.get(), result.terminal)) {
            break;
        }
    }
    std::string reports;
    while (drain(reportRead.get(), reports)) {
    }
    for (const char report : reports) {
        result.echoWhenStopped.push_back(report == 'E');
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signalNumber = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.coreDumped = WIFSIGNALED(status) && WCOREDUMP(status);
    termios settings{};
    result.terminalEchoes =
        slave.get() >= 0 && tcgetattr(slave.get(), &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    return result;
}

} // namespace zentrax::testing
