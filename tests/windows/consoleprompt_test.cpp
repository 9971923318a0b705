// SPDX-License-Identifier: MIT
// The password prompt on the Windows console (cli/consoleprompt.h) in a child process that shares its
// console with this test, which types on that console (key events written into its input) and watches the
// console's mode, as a user at the keyboard would: echo off while the prompt waits, the line read whatever
// its length, and echo back on every road out, Ctrl+C included. Needs a console: under wine, a terminal
// (the build runs it on one through onterminal.sh); without one the tests skip, saying so.
#include "cipher/wipe.h"
#include "cli/consoleprompt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <windows.h>

namespace zentrax {
namespace {

// The child's part: the prompt, and the line it read in UTF-16LE on standard output; exit status 3 when
// it read none.
constexpr char ChildArgument[] = "--prompt-child";
constexpr DWORD NoLine = 3;

int runChild()
{
    Secret<std::wstring> line;
    if (!cli::readConsoleLineQuietly(L"Password: ", line)) {
        return static_cast<int>(NoLine);
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.view().data(), static_cast<DWORD>(2 * line.size()), &written,
              nullptr);
    return 0;
}

// A handle closed when the scope ends.
class Handle
{
public:
    Handle() = default;
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    [[nodiscard]] HANDLE get() const { return m_handle; }
    HANDLE* put()
    {
        close();
        return &m_handle;
    }
    void close()
    {
        if (m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE) {
            CloseHandle(m_handle);
        }
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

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

    void TearDown() override
    {
        if (m_reader.joinable()) {
            m_reader.join();
        }
        SetConsoleCtrlHandler(keepRunning, FALSE);
    }

    // Starts this program as the prompt's child on the same console, its output on a pipe.
    void start()
    {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        Handle childOut;
        ASSERT_TRUE(CreatePipe(m_fromChild.put(), childOut.put(), &inherit, 0));
        SetHandleInformation(m_fromChild.get(), HANDLE_FLAG_INHERIT, 0);
        wchar_t self[MAX_PATH];
        ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --prompt-child";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = childOut.get();
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                   &process))
            << "error " << GetLastError();
        *m_process.put() = process.hProcess;
        CloseHandle(process.hThread);
        m_reader = std::thread([this] {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(m_fromChild.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
                m_output.append(buffer, got);
            }
        });
    }

    // Whether the console's echo went off within ten seconds: the prompt is waiting.
    [[nodiscard]] bool echoGoesOff() const
    {
        for (int i = 0; i < 500; ++i) {
            if (!echoes()) {
                return true;
            }
            if (WaitForSingleObject(m_process.get(), 20) == WAIT_OBJECT_0) {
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
        EXPECT_EQ(WaitForSingleObject(m_process.get(), 10000), WAIT_OBJECT_0) << "the prompt did not end";
        m_reader.join();
        std::wstring line(m_output.size() / 2, L'\0');
        std::memcpy(line.data(), m_output.data(), 2 * line.size());
        return line;
    }

    [[nodiscard]] DWORD exitCode() const
    {
        DWORD code = 0;
        GetExitCodeProcess(m_process.get(), &code);
        return code;
    }

private:
    Handle m_in;
    Handle m_fromChild;
    Handle m_process;
    std::thread m_reader;
    std::string m_output;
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

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], zentrax::ChildArgument) == 0) {
        return zentrax::runChild();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
