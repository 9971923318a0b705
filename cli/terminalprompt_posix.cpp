// SPDX-License-Identifier: MIT
// The terminal prompt on POSIX systems: termios on /dev/tty, with signal handlers that give the
// terminal back its settings on every road out.
//
// Implementation notes
// - While the prompt waits, every signal that can be caught and whose default action ends the program
//   (those a user or the system sends, the faults, the real-time signals) has a handler that restores
//   the terminal, ends the prompt's line and raises the signal again with its default action. The
//   stop signals (SIGTSTP from the keyboard, SIGTTIN and SIGTTOU from reading or setting the terminal
//   in the background) restore the terminal, stop, and on being continued in the foreground turn echo
//   off again and ask again.
// - Each handler runs with all of these signals held back, SIGTTOU among them: a process that sets its
//   terminal from the background is otherwise stopped by SIGTTOU, so restoring the terminal after the
//   shell took it away (bg, or a signal that comes while in the background) would stop the program
//   instead of restoring. Turning echo off is not held back that way: from the background it stops
//   the program, as it should, until the shell hands the terminal back.
// - A signal ignored when the prompt begins (a background job of a script ignores SIGINT, main()
//   ignores SIGXFSZ) stays ignored.
#include "cli/terminalprompt.h"

#include "cipher/wipe.h"
#include "cli/endingsignals.h"

#include <cerrno>
#include <csignal>
#include <string_view>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace zentrax::cli {

namespace {

constexpr char Prompt[] = "Password: ";
constexpr std::size_t PromptLength = sizeof Prompt - 1;

// While the prompt waits, the signal handlers below work on these; nothing else writes them then.
int g_terminal = -1;
termios g_savedTerminal{}; // the terminal as the prompt found it
termios g_quietTerminal{}; // the same with echo off
// Set once the prompt is on the terminal, so a resumed prompt shows it again.
volatile std::sig_atomic_t g_promptShown = 0;
// Counts the times the prompt was stopped and resumed, so the reading loop starts the line afresh.
volatile std::sig_atomic_t g_resumes = 0;

// The signals whose default action stops the program; the others handled end it.
constexpr int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

sigset_t stopSignals() noexcept
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : StopSignals) {
        sigaddset(&set, signalNumber);
    }
    return set;
}

// Every signal the prompt looks after: the stop signals and every signal that can be caught and whose
// default action ends the program. SIGKILL and SIGSTOP cannot be caught; the signals whose default is
// to be ignored (SIGCHLD, SIGURG, SIGWINCH) or to continue (SIGCONT) leave the terminal as it is.
sigset_t handledSignals() noexcept
{
    sigset_t set = endingsignals::all();
    for (const int signalNumber : StopSignals) {
        sigaddset(&set, signalNumber);
    }
    return set;
}

void writeAll(int fd, const char* text, std::size_t size) noexcept
{
    while (size > 0) {
        const ssize_t written = write(fd, text, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Only async-signal-safe calls in the two handlers: tcsetattr, tcgetpgrp, getpgrp, write, sigaction,
// sigprocmask, raise, unlinkat.

extern "C" void restoreTerminalAndEnd(int signalNumber)
{
    tcsetattr(g_terminal, TCSANOW, &g_savedTerminal);
    // The prompt's line has no line feed yet; without one the shell's prompt would follow on it.
    writeAll(g_terminal, "\n", 1);
    endingsignals::removeLeftover(); // the new file of -o that has a name, if there is one
    // SA_RESETHAND made the default action current again; the signal is held back until the handler
    // returns, and then ends the program (a fault's included: it is not raised again by the instruction).
    raise(signalNumber);
}

// A stop: the shell takes the terminal back while the program is stopped, and on fg hands it back with
// its own settings, echo on. So stop with the terminal as it was, and on resuming in the foreground turn
// echo off again and ask again (the terminal dropped the half-typed line when it sent the signal).
// Resumed in the background, the terminal stays as the shell has it; the next read from it stops the
// program again with SIGTTIN, and the shell's fg then brings the prompt back here.
extern "C" void stopAndAskAgain(int signalNumber)
{
    const int savedErrno = errno;
    tcsetattr(g_terminal, TCSANOW, &g_savedTerminal);
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    struct sigaction ours = {};
    sigaction(signalNumber, &defaultAction, &ours);
    // Pending while this handler runs; once unblocked it takes its default action and stops the program
    // here. sigprocmask returns after the continue.
    raise(signalNumber);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, signalNumber);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    sigaction(signalNumber, &ours, nullptr);
    if (tcgetpgrp(g_terminal) == getpgrp()) {
        tcsetattr(g_terminal, TCSAFLUSH, &g_quietTerminal);
        if (g_promptShown != 0) {
            writeAll(g_terminal, Prompt, PromptLength);
        }
    }
    g_resumes = g_resumes + 1;
    errno = savedErrno;
}

// The terminal with echo off, and the handlers above, for the lifetime of the object.
class QuietTerminal
{
public:
    explicit QuietTerminal(int terminal) noexcept
    {
        {
            // The handlers and the settings they restore change together, out of a signal's reach.
            const endingsignals::Held held(handledSignals());
            if (tcgetattr(terminal, &g_savedTerminal) != 0) {
                return;
            }
            g_quietTerminal = g_savedTerminal;
            g_quietTerminal.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
            g_quietTerminal.c_lflag |= ICANON;
            g_terminal = terminal;
            g_promptShown = 0;
            installHandlers();
        }
        // TCSAFLUSH drops what was typed before the prompt, so it cannot be taken for the password. From
        // the background this stops the program (SIGTTOU) until it is in the foreground; the call then
        // ends with EINTR and is made again.
        int result = 0;
        do {
            result = tcsetattr(terminal, TCSAFLUSH, &g_quietTerminal);
        } while (result != 0 && errno == EINTR);
        m_quiet = result == 0;
    }

    ~QuietTerminal()
    {
        if (g_terminal < 0) {
            return;
        }
        // A signal that comes now waits until the terminal is back and the handlers are gone; SIGTTOU
        // among them, so the terminal is restored from the background too.
        const endingsignals::Held held(handledSignals());
        tcsetattr(g_terminal, TCSAFLUSH, &g_savedTerminal);
        m_handlers.restore();
        g_terminal = -1;
    }

    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

    [[nodiscard]] bool isQuiet() const noexcept { return m_quiet; }

private:
    void installHandlers() noexcept
    {
        const sigset_t handled = handledSignals();
        m_handlers.install(endingsignals::all(), restoreTerminalAndEnd, SA_RESETHAND, handled);
        m_handlers.install(stopSignals(), stopAndAskAgain, 0, handled);
    }

    endingsignals::Handlers m_handlers;
    bool m_quiet = false;
};

} // namespace

std::optional<SecretBytes> askPasswordOnTerminal()
{
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return std::nullopt;
    }
    SecretBytes line;
    bool ok = true;
    {
        const QuietTerminal quiet(terminal);
        if (!quiet.isQuiet()) {
            close(terminal);
            return std::nullopt;
        }
        g_promptShown = 1;
        writeAll(terminal, Prompt, PromptLength);
        // In canonical mode a read gives at most one line, so a block never reaches past the line feed.
        char block[256];
        const ScopedWipe wipeBlock(block);
        for (;;) {
            const std::sig_atomic_t resumes = g_resumes;
            const ssize_t got = read(terminal, block, sizeof block);
            if (g_resumes != resumes) {
                line.truncate(0); // typed before the stop, and asked for again
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                ok = false;
                break;
            }
            const std::size_t end = std::string_view(block, static_cast<std::size_t>(got)).find('\n');
            line.append({block, end == std::string_view::npos ? static_cast<std::size_t>(got) : end});
            if (got == 0 || end != std::string_view::npos) {
                break;
            }
        }
        // The line feed the user typed was not echoed; this one ends the prompt's line.
        writeAll(terminal, "\n", 1);
    }
    close(terminal);
    if (!ok) {
        return std::nullopt;
    }
    return line;
}

} // namespace zentrax::cli
