// SPDX-License-Identifier: MIT
#include "tests/windows/child.h"

#include <stdexcept>

namespace zentrax::testing {

// Runs a child process with its standard input and output on pipes the parent holds. The
// constructor makes both pipes and starts the child; write() or closeInput() then ends its input,
// and read() collects its output. exitCode() means something only once waitForEnd() has returned
// true. Each Handle owns one system handle.
void Handle::close() noexcept
{
    if (m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE) {
        CloseHandle(m_handle);
    }
    // Null makes a second close, such as the destructor's after an explicit one, do nothing.
    m_handle = nullptr;
}

std::wstring thisProgram()
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A path that does not fit is cut, and the length returned is then the buffer's size.
    if (length == 0 || length == MAX_PATH) {
        throw std::runtime_error("the test program's own name is unknown");
    }
    return {self, length};
}

Child::Child(const std::wstring& program, const std::wstring& arguments, const std::wstring& environment)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The child's ends close here when the constructor returns; a write end kept open would stop
    // read() from ever seeing the output end.
    Handle childIn;
    Handle childOut;
    if (!CreatePipe(childIn.put(), m_input.put(), &inherit, 0) ||
        !CreatePipe(m_output.put(), childOut.put(), &inherit, 0)) {
        throw std::runtime_error("no pipe for the child");
    }
    // Were the child to inherit the parent's write end, its own input would never end.
    SetHandleInformation(m_input.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(m_output.get(), HANDLE_FLAG_INHERIT, 0);
    // CreateProcessW may write into this buffer, so it cannot be a constant.
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn.get();
    startup.hStdOutput = childOut.get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    void* block = environment.empty() ? nullptr : const_cast<wchar_t*>(environment.c_str());
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, block, nullptr,
                        &startup, &started)) {
        throw std::runtime_error("the child could not be started, error " + std::to_string(GetLastError()));
    }
    *m_process.put() = started.hProcess;
    CloseHandle(started.hThread);
}

void Child::write(const std::string& bytes)
{
    DWORD written = 0;
    WriteFile(m_input.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    m_input.close();
}

std::string Child::read(std::size_t count)
{
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    // With count 5000, a full first read takes 4096 bytes and the next asks for at most 904.
    while (bytes.size() < count &&
           ReadFile(m_output.get(), buffer, static_cast<DWORD>(std::min(sizeof buffer, count - bytes.size())), &got,
                    nullptr) &&
           got > 0) {
        bytes.append(buffer, got);
    }
    return bytes;
}

bool Child::waitForEnd() const noexcept
{
    return WaitForSingleObject(m_process.get(), 10000) == WAIT_OBJECT_0;
}

DWORD Child::exitCode() const noexcept
{
    DWORD code = 0;
    GetExitCodeProcess(m_process.get(), &code);
    return code;
}

} // namespace zentrax::testing
