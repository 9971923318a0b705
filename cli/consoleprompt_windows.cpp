// SPDX-License-Identifier: MIT
// Implementation notes
// - Ctrl+C and Ctrl+Break end the program from a thread the system starts for them, while the prompt's
//   thread still waits in ReadConsoleW. A console control handler, installed for as long as the prompt
//   waits, gives the console its mode back and ends the prompt's line there, then lets the system's own
//   handler end the program. The console outlives the program (the shell that started it reads from it
//   next), so without the handler echo would stay off there.
// - The handler and the prompt's thread give the mode back under one lock, once: whichever comes first.
// - The line is read in pieces into a secret, which wipes what it gives up as it grows, and the pieces'
//   buffer is wiped too: no copy of a character typed is left behind.
#include "cli/consoleprompt.h"

#include <iterator>
#include <mutex>

#include <windows.h>

namespace zentrax::cli {

namespace {

// The console while the prompt waits on it, for the control handler: its input, the mode that input had
// before the prompt, and its output. g_waiting says whether the mode is still to be given back.
std::mutex g_lock;
bool g_waiting = false;
HANDLE g_input = INVALID_HANDLE_VALUE;
HANDLE g_output = INVALID_HANDLE_VALUE;
DWORD g_savedMode = 0;

// Gives the console its mode back and ends the prompt's line, once. The caller holds g_lock.
void giveModeBack() noexcept
{
    if (g_waiting) {
        SetConsoleMode(g_input, g_savedMode);
        DWORD written = 0;
        WriteConsoleW(g_output, L"\r\n", 2, &written, nullptr);
        g_waiting = false;
    }
}

BOOL WINAPI giveModeBackOnControlEvent(DWORD) noexcept
{
    const std::lock_guard lock(g_lock);
    giveModeBack();
    return FALSE; // the next handler, the system's, ends the program as the key asks
}

// A console handle, closed when the scope ends.
class ConsoleHandle
{
public:
    explicit ConsoleHandle(const wchar_t* name) noexcept
        : m_handle(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr))
    {
    }
    ~ConsoleHandle()
    {
        if (m_handle != INVALID_HANDLE_VALUE) {
            CloseHandle(m_handle);
        }
    }
    ConsoleHandle(const ConsoleHandle&) = delete;
    ConsoleHandle& operator=(const ConsoleHandle&) = delete;

    [[nodiscard]] HANDLE get() const noexcept { return m_handle; }

private:
    HANDLE m_handle;
};

// Reads up to the line break. False when the console could not be read or the reading was cut short.
bool readLine(HANDLE input, Secret<std::wstring>& line)
{
    wchar_t piece[64];
    const ScopedWipe wipePiece(piece);
    for (;;) {
        DWORD count = 0;
        // UTF-16 straight from the console, whatever its code page.
        if (!ReadConsoleW(input, piece, static_cast<DWORD>(std::size(piece)), &count, nullptr) || count == 0) {
            return false; // a read that gives nothing was cut short by Ctrl+C or Ctrl+Break
        }
        DWORD kept = 0;
        while (kept < count && piece[kept] != L'\r' && piece[kept] != L'\n') {
            ++kept;
        }
        line.append({piece, kept});
        if (kept < count) {
            return true;
        }
    }
}

} // namespace

bool readConsoleLineQuietly(std::wstring_view prompt, Secret<std::wstring>& line)
{
    // The console's own input and output, even when standard input and output are redirected.
    const ConsoleHandle input(L"CONIN$");
    const ConsoleHandle output(L"CONOUT$");
    DWORD savedMode = 0;
    if (input.get() == INVALID_HANDLE_VALUE || output.get() == INVALID_HANDLE_VALUE ||
        !GetConsoleMode(input.get(), &savedMode)) {
        return false;
    }
    {
        const std::lock_guard lock(g_lock);
        g_input = input.get();
        g_output = output.get();
        g_savedMode = savedMode;
        g_waiting = true;
    }
    // Installed before echo goes off, so that no moment of the prompt is without it.
    SetConsoleCtrlHandler(giveModeBackOnControlEvent, TRUE);
    SetConsoleMode(input.get(),
                   (savedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
    DWORD written = 0;
    WriteConsoleW(output.get(), prompt.data(), static_cast<DWORD>(prompt.size()), &written, nullptr);
    const bool read = readLine(input.get(), line);
    {
        const std::lock_guard lock(g_lock);
        giveModeBack();
    }
    SetConsoleCtrlHandler(giveModeBackOnControlEvent, FALSE);
    if (!read) {
        line.truncate(0);
    }
    return read;
}

} // namespace zentrax::cli
