#include "terminalprompt.h"

#include "wipe.h"

#ifdef _WIN32
#include <QString>
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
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

// While echo is off, a signal that ends the program first puts the terminal back as it was.
int g_terminal = -1;
termios g_savedTerminal{};

// The signals a user or the system sends to end a program waiting at a prompt.
constexpr int EndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

extern "C" void restoreTerminalAndEnd(int signalNumber)
{
    // tcsetattr and raise are async-signal-safe; SA_RESETHAND made the default action current again.
    tcsetattr(g_terminal, TCSANOW, &g_savedTerminal);
    raise(signalNumber);
}

// The terminal with echo off for the lifetime of the object.
class QuietTerminal
{
public:
    explicit QuietTerminal(int terminal) noexcept
    {
        if (tcgetattr(terminal, &g_savedTerminal) != 0) {
            return;
        }
        g_terminal = terminal;
        struct sigaction action = {};
        action.sa_handler = restoreTerminalAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
            sigaction(EndingSignals[i], &action, &m_previous[i]);
        }
        termios quiet = g_savedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        quiet.c_lflag |= ICANON;
        // TCSAFLUSH drops what was typed before the prompt, so it cannot be taken for the password.
        m_quiet = tcsetattr(terminal, TCSAFLUSH, &quiet) == 0;
    }

    ~QuietTerminal()
    {
        if (g_terminal < 0) {
            return;
        }
        tcsetattr(g_terminal, TCSAFLUSH, &g_savedTerminal);
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
            sigaction(EndingSignals[i], &m_previous[i], nullptr);
        }
        g_terminal = -1;
    }

    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

    [[nodiscard]] bool isQuiet() const noexcept { return m_quiet; }

private:
    struct sigaction m_previous[std::size(EndingSignals)]{};
    bool m_quiet = false;
};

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
        writeAll(terminal, "Password: ", 10);
        // Reserved up front so that growing the line does not leave copies of it in freed memory.
        line.reserve(1024);
        char c = 0;
        for (;;) {
            const ssize_t got = read(terminal, &c, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0 || c == '\n') {
                break;
            }
            line += c;
        }
        c = 0;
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
