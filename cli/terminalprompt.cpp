// SPDX-License-Identifier: MIT
#include "terminalprompt.h"

#include "wipe.h"

#ifdef _WIN32
#include <QString>
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <QByteArrayView>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <termios.h>
#include <unistd.h>
#endif

namespace zentrax::cli {

#ifdef _WIN32

std::optional<QByteArray> askPasswordOnTerminal()
{
    // The console's own input and output, even when standard input and output are redirected.
    const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD savedMode = 0;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &savedMode)) {
        if (out != INVALID_HANDLE_VALUE) {
            CloseHandle(out);
        }
        CloseHandle(in);
        return std::nullopt;
    }
    SetConsoleMode(in,
                   (savedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
    DWORD count = 0;
    WriteConsoleW(out, L"Password: ", 10, &count, nullptr);

    // ReadConsoleW gives UTF-16 straight from the console, whatever the code page.
    QString line;
    const ScopedTextWipe wipeLine(line);
    line.reserve(256);
    wchar_t unit = 0;
    bool ok = true;
    for (;;) {
        count = 0;
        if (!ReadConsoleW(in, &unit, 1, &count, nullptr)) {
            ok = false;
            break;
        }
        if (count == 0 || unit == L'\n') {
            break;
        }
        if (unit != L'\r') {
            line += QChar(static_cast<char16_t>(unit));
        }
    }
    unit = 0;
    SetConsoleMode(in, savedMode);
    WriteConsoleW(out, L"\r\n", 2, &count, nullptr);
    CloseHandle(out);
    CloseHandle(in);
    if (!ok) {
        return std::nullopt;
    }
    return line.toUtf8();
}

#else

namespace {

constexpr char Prompt[] = "Password: ";
constexpr std::size_t PromptLength = sizeof Prompt - 1;

// While the prompt waits, the signal handlers below work on these; nothing else writes them then.
int g_terminal = -1;
termios g_savedTerminal{}; // the terminal as the prompt found it
termios g_quietTerminal{}; // the same with echo off
// Counts the times the prompt was stopped and resumed, so the reading loop starts the line afresh.
volatile std::sig_atomic_t g_resumes = 0;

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

// Only async-signal-safe calls in the two handlers: tcsetattr, write, sigaction, sigprocmask, raise.

extern "C" void restoreTerminalAndEnd(int signalNumber)
{
    tcsetattr(g_terminal, TCSANOW, &g_savedTerminal);
    // The prompt's line has no line feed yet; without one the shell's prompt would follow on it.
    writeAll(g_terminal, "\n", 1);
    raise(signalNumber); // SA_RESETHAND made the default action current again
}

// Ctrl-Z: the shell takes the terminal back while the program is stopped, and on fg hands it back with
// its own settings, echo on. So stop with the terminal as it was, and on resuming turn echo off again
// and ask again (the terminal dropped the half-typed line when it sent the signal).
extern "C" void stopAndAskAgain(int)
{
    const int savedErrno = errno;
    tcsetattr(g_terminal, TCSANOW, &g_savedTerminal);
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    struct sigaction ours = {};
    sigaction(SIGTSTP, &defaultAction, &ours);
    // Pending while this handler runs; once unblocked it takes its default action and stops the program
    // here. sigprocmask returns after the continue.
    raise(SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    tcsetattr(g_terminal, TCSAFLUSH, &g_quietTerminal);
    writeAll(g_terminal, Prompt, PromptLength);
    g_resumes = g_resumes + 1;
    errno = savedErrno;
}

// The signals the prompt's handlers look after: those a user or the system sends to end a program
// waiting at a prompt, and the stop from the keyboard.
constexpr int HandledSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP};

sigset_t handledSignals() noexcept
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : HandledSignals) {
        sigaddset(&set, signalNumber);
    }
    return set;
}

// Holds the handled signals back for the lifetime of the object, so they find the terminal and the
// handlers in step.
class SignalsHeld
{
public:
    SignalsHeld() noexcept
    {
        const sigset_t set = handledSignals();
        sigprocmask(SIG_BLOCK, &set, &m_previous);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_previous{};
};

// The terminal with echo off, and the handlers above, for the lifetime of the object.
class QuietTerminal
{
public:
    explicit QuietTerminal(int terminal) noexcept
    {
        const SignalsHeld held;
        if (tcgetattr(terminal, &g_savedTerminal) != 0) {
            return;
        }
        g_quietTerminal = g_savedTerminal;
        g_quietTerminal.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        g_quietTerminal.c_lflag |= ICANON;
        g_terminal = terminal;
        for (std::size_t i = 0; i < std::size(HandledSignals); ++i) {
            struct sigaction action = {};
            action.sa_handler = HandledSignals[i] == SIGTSTP ? stopAndAskAgain : restoreTerminalAndEnd;
            action.sa_flags = HandledSignals[i] == SIGTSTP ? 0 : SA_RESETHAND;
            sigemptyset(&action.sa_mask);
            sigaction(HandledSignals[i], nullptr, &m_previous[i]);
            // A signal the program was started with ignored (a background job of a script) stays so.
            if (m_previous[i].sa_handler != SIG_IGN) {
                sigaction(HandledSignals[i], &action, nullptr);
            }
        }
        // TCSAFLUSH drops what was typed before the prompt, so it cannot be taken for the password.
        m_quiet = tcsetattr(terminal, TCSAFLUSH, &g_quietTerminal) == 0;
    }

    ~QuietTerminal()
    {
        if (g_terminal < 0) {
            return;
        }
        // A signal that comes now waits until the terminal is back and the handlers are gone.
        const SignalsHeld held;
        tcsetattr(g_terminal, TCSAFLUSH, &g_savedTerminal);
        for (std::size_t i = 0; i < std::size(HandledSignals); ++i) {
            sigaction(HandledSignals[i], &m_previous[i], nullptr);
        }
        g_terminal = -1;
    }

    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

    [[nodiscard]] bool isQuiet() const noexcept { return m_quiet; }

private:
    struct sigaction m_previous[std::size(HandledSignals)]{};
    bool m_quiet = false;
};

} // namespace

std::optional<QByteArray> askPasswordOnTerminal()
{
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return std::nullopt;
    }
    QByteArray line;
    bool ok = true;
    {
        const QuietTerminal quiet(terminal);
        if (!quiet.isQuiet()) {
            close(terminal);
            return std::nullopt;
        }
        writeAll(terminal, Prompt, PromptLength);
        // Reserved up front so that growing the line does not leave copies of it in freed memory; a
        // terminal's line holds at most 4095 characters and its line feed (Linux).
        line.reserve(4096);
        // In canonical mode a read gives at most one line, so a block never reaches past the line feed.
        char block[256];
        const ScopedWipe wipeBlock(block);
        for (;;) {
            const std::sig_atomic_t resumes = g_resumes;
            const ssize_t got = read(terminal, block, sizeof block);
            if (g_resumes != resumes) {
                wipeText(line); // typed before the stop, and asked for again
                line.resize(0); // keeps the reservation, unlike clear()
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                ok = false;
                break;
            }
            const auto size = static_cast<qsizetype>(got);
            const qsizetype end = QByteArrayView(block, size).indexOf('\n');
            line.append(block, end < 0 ? size : end);
            if (got == 0 || end >= 0) {
                break;
            }
        }
        // The line feed the user typed was not echoed; this one ends the prompt's line.
        writeAll(terminal, "\n", 1);
    }
    close(terminal);
    if (!ok) {
        wipeText(line);
        return std::nullopt;
    }
    return line;
}

#endif

} // namespace zentrax::cli
