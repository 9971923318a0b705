// SPDX-License-Identifier: MIT
// The password prompt on the Windows console (cli/consoleprompt.h) in a child process that shares its
// console with this test, which types on that console (key events written into its input) and watches the
// console's mode, as a user at the keyboard would: echo off while the prompt waits, the line read whatever
// its length, and echo back on every road out, Ctrl+C included. Needs a console: under wine, a terminal
// (the build runs it on one through onterminal.sh); without one the tests skip, saying so.
#include "cipher/wipe.h"
#include "cli/consoleprompt.h"
#include "tests/windows/child.h"
#include "tests/windows/children.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <windows.h>

namespace zentrax {

int testing::runPromptChild()
{
    Secret<std::wstring> line;
    if (!cli::readConsoleLineQuietly(L"Password: ", line)) {
        return 3;
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.view().data(), static_cast<DWORD>(2 * line.size()), &written,
              nullptr);
    return 0;
}

namespace {

using testing::Child;
using testing::Handle;

// The console's mode before each run: a shell's, echo on.
constexpr DWORD ShellMode = ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT;

// Ctrl+C goes to every process on the console; this test lives on.
BOOL WINAPI keepRunning(DWORD)
{
    return TRUE;
}

class ConsolePrompt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        *m_in.put() = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (m_in.get() == INVALID_HANDLE_VALUE || !SetConsoleMode(m_in.get(), ShellMode)) {
            GTEST_SKIP() << "no console to type on (error " << GetLastError() << "): run this on a terminal";
        }
        ASSERT_TRUE(SetConsoleCtrlHandler(keepRunning, TRUE));
        ASSERT_TRUE(FlushConsoleInputBuffer(m_in.get()));
    }

    void TearDown() override { SetConsoleCtrlHandler(keepRunning, FALSE); }

    // Starts the prompt's child on the console this test shares with it.
    void start() { m_child = std::make_unique<Child>(testing::thisProgram(), L"--prompt-child"); }

    // Whether the console's echo went off within ten seconds: the prompt is waiting.
    [[nodiscard]] bool echoGoesOff() const
    {
        for (int i = 0; i < 500; ++i) {
            if (!echoes()) {
                return true;
            }
            if (WaitForSingleObject(m_child->process(), 20) == WAIT_OBJECT_0) {
                return false;
            }
        }
        return false;
    }

    [[nodiscard]] bool echoes() const
    {
        DWORD mode = 0;
        return GetConsoleMode(m_in.get(), &mode) && (mode & ENABLE_ECHO_INPUT) != 0;
    }

    // Presses and releases the key of each character, as the keyboard gives them (Enter is '\r').
    void type(const std::wstring& keys) const
    {
        for (const wchar_t key : keys) {
            INPUT_RECORD press{};
            press.EventType = KEY_EVENT;
            press.Event.KeyEvent.bKeyDown = TRUE;
            press.Event.KeyEvent.wRepeatCount = 1;
            press.Event.KeyEvent.wVirtualKeyCode = key == L'\r' ? VK_RETURN : 0;
            press.Event.KeyEvent.uChar.UnicodeChar = key;
            INPUT_RECORD release = press;
            release.Event.KeyEvent.bKeyDown = FALSE;
            const INPUT_RECORD both[] = {press, release};
            DWORD written = 0;
            ASSERT_TRUE(WriteConsoleInputW(m_in.get(), both, 2, &written));
        }
    }

    // Waits for the child's end; gives the line it read, as UTF-16.
    std::wstring finish()
    {
        EXPECT_TRUE(m_child->waitForEnd()) << "the prompt did not end";
        const std::string bytes = m_child->read(SIZE_MAX);
        std::wstring line(bytes.size() / 2, L'\0');
        std::memcpy(line.data(), bytes.data(), 2 * line.size());
        return line;
    }

    [[nodiscard]] DWORD exitCode() const { return m_child->exitCode(); }

private:
    Handle m_in;
    std::unique_ptr<Child> m_child;
};

TEST_F(ConsolePrompt, readsTheLineWithEchoOffAndGivesEchoBack)
{
    start();
    ASSERT_TRUE(echoGoesOff()) << "the prompt did not turn echo off";
    type(L"secret\r");
    EXPECT_EQ(finish(), L"secret");
    EXPECT_EQ(exitCode(), 0u);
    EXPECT_TRUE(echoes());
}

// Far longer than one read's piece, and beyond ASCII: every character counts, as typed.
TEST_F(ConsolePrompt, readsALongLineWhole)
{
    std::wstring typed;
    for (int i = 0; i < 1000; ++i) {
        typed += static_cast<wchar_t>(L'a' + i % 26);
    }
    typed += L"\u00e9\u20ac";
    start();
    ASSERT_TRUE(echoGoesOff());
    type(typed + L"\r");
    EXPECT_EQ(finish(), typed);
    EXPECT_TRUE(echoes());
}

TEST_F(ConsolePrompt, givesEchoBackWhenCtrlCEndsIt)
{
    start();
    ASSERT_TRUE(echoGoesOff());
    type(L"half a pass");
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_EQ(finish(), L"") << "Ctrl+C gave a line";
    EXPECT_TRUE(echoes()) << "Ctrl+C left the console without echo";
}

} // namespace
} // namespace zentrax
