// SPDX-License-Identifier: MIT
// The Windows tests' child processes, on the console of the test, with pipes for their standard input and
// output: zentrax-cli.exe, or this test program again in a child mode of its own (main.cpp dispatches on
// the mode).
#pragma once

#include <string>

#include <windows.h>

namespace zentrax::testing {

// A handle closed when the scope ends.
class Handle
{
public:
    Handle() = default;
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    [[nodiscard]] HANDLE get() const noexcept { return m_handle; }
    // The place for a call that gives a handle; the handle held until then is closed.
    HANDLE* put() noexcept
    {
        close();
        return &m_handle;
    }
    void close() noexcept;

private:
    HANDLE m_handle = nullptr;
};

// This test program's own path.
[[nodiscard]] std::wstring thisProgram();

class Child
{
public:
    // Starts program with the command line's arguments (as the command line writes them) and, when
    // environment is not empty, that environment block (NAME=value strings, each ended by a NUL, and one
    // more NUL at the end) in place of this process's. Throws std::runtime_error when it cannot be started.
    Child(const std::wstring& program, const std::wstring& arguments, const std::wstring& environment = {});

    [[nodiscard]] HANDLE process() const noexcept { return m_process.get(); }

    // Writes bytes to the child's standard input; closes it.
    void write(const std::string& bytes);
    void closeInput() noexcept { m_input.close(); }

    // Reads from the child's standard output until count bytes have come or the output ends.
    [[nodiscard]] std::string read(std::size_t count);

    // Waits at most ten seconds for the child's end: whether it ended, then its exit code.
    [[nodiscard]] bool waitForEnd() const noexcept;
    [[nodiscard]] DWORD exitCode() const noexcept;

private:
    Handle m_process;
    Handle m_input;
    Handle m_output;
};

} // namespace zentrax::testing
