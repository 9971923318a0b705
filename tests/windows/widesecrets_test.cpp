// SPDX-License-Identifier: MIT
// The password variable taken out of the environment (cli/widesecrets.h) in a child process, whose
// environment block this test then reads from outside, as a process viewer does: the value is gone from
// it, to the block's allocated end, wherever the variable stood. A child that only reads the variable
// shows the reader finds it. And a wide secret in UTF-8.
#include "cipher/wipe.h"
#include "cli/widesecrets.h"
#include "tests/windows/child.h"
#include "tests/windows/children.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <winternl.h>

namespace zentrax {

int testing::runVariableChild(bool take)
{
    std::wstring value;
    if (take) {
        const std::optional<Secret<std::wstring>> taken = cli::takeSecretVariable(L"ZENTRAX_PASSWORD");
        if (taken) {
            value.assign(taken->view().data(), taken->size());
        }
    } else {
        value.resize(4096);
        value.resize(GetEnvironmentVariableW(L"ZENTRAX_PASSWORD", value.data(), 4096));
    }
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    const std::wstring line = value + L"\n";
    WriteFile(output, line.data(), static_cast<DWORD>(2 * line.size()), &written, nullptr);
    char ignored[64];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), ignored, sizeof ignored, &got, nullptr) && got > 0) {
    }
    // What the environment says now, for the test to compare.
    return GetEnvironmentVariableW(L"ZENTRAX_PASSWORD", nullptr, 0) == 0 ? 0 : 4;
}

namespace {

using testing::Child;

// The environment block of another process as the system holds it, read as a process viewer does: through
// the process parameters, which give its place and its allocated size, so that what lies past its last
// variable is read too. The parameters' layout is the system's: the environment's address follows the
// command line, and its size stands at EnvironmentSizeOffset.
std::wstring environmentBlockOf(HANDLE process)
{
    constexpr std::size_t EnvironmentOffset =
        offsetof(RTL_USER_PROCESS_PARAMETERS, CommandLine) + sizeof(UNICODE_STRING);
    constexpr std::size_t EnvironmentSizeOffset = 0x3F0;
    PROCESS_BASIC_INFORMATION basic{};
    ULONG length = 0;
    PEB peb{};
    SIZE_T got = 0;
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0 ||
        !ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, &got)) {
        return {};
    }
    const auto* parameters = reinterpret_cast<const char*>(peb.ProcessParameters);
    void* environment = nullptr;
    SIZE_T size = 0;
    if (!ReadProcessMemory(process, parameters + EnvironmentOffset, &environment, sizeof environment, &got) ||
        !ReadProcessMemory(process, parameters + EnvironmentSizeOffset, &size, sizeof size, &got)) {
        return {};
    }
    std::wstring block(size / 2, L'\0');
    if (!ReadProcessMemory(process, environment, block.data(), 2 * block.size(), &got)) {
        return {};
    }
    return block;
}

// An environment block with the password variable first, in the middle or last.
std::wstring blockWith(const std::wstring& password, int place)
{
    std::vector<std::wstring> entries = {L"HOME=C:\\users\\test", L"PATH=C:\\windows\\system32", L"TERM=dumb"};
    entries.insert(entries.begin() + place, L"ZENTRAX_PASSWORD=" + password);
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    return block + L'\0';
}

const std::wstring Password = L"correct-horse-battery-staple-7a3f";

struct ChildRun
{
    std::wstring value; // what the child read
    std::wstring block; // its environment block, read while it waits
    DWORD exitCode = 0;
};

ChildRun runVariableChild(const std::wstring& mode, int place)
{
    Child child(testing::thisProgram(), mode, blockWith(Password, place));
    ChildRun run;
    const std::string line = child.read(2 * (Password.size() + 1));
    run.value.assign(line.size() / 2, L'\0');
    std::memcpy(run.value.data(), line.data(), 2 * run.value.size());
    run.block = environmentBlockOf(child.process());
    child.closeInput();
    EXPECT_TRUE(child.waitForEnd());
    run.exitCode = child.exitCode();
    return run;
}

class SecretVariable : public ::testing::TestWithParam<int>
{
};

TEST_P(SecretVariable, isGoneFromTheEnvironmentBlockOnceTaken)
{
    const ChildRun run = runVariableChild(L"--take-child", GetParam());
    EXPECT_EQ(run.value, Password + L"\n");
    ASSERT_FALSE(run.block.empty()) << "the child's environment could not be read";
    EXPECT_EQ(run.block.find(Password), std::wstring::npos) << "the value is still in the environment's memory";
    EXPECT_EQ(run.block.find(Password.substr(0, 8)), std::wstring::npos) << "part of the value is still there";
    EXPECT_EQ(run.exitCode, 0u) << "the variable is still set";
}

// The reader finds the value where the variable was only read: what the test above sees missing was there.
TEST_P(SecretVariable, isFoundThereWhenOnlyRead)
{
    const ChildRun run = runVariableChild(L"--keep-child", GetParam());
    EXPECT_EQ(run.value, Password + L"\n");
    EXPECT_NE(run.block.find(L"ZENTRAX_PASSWORD=" + Password), std::wstring::npos);
}

INSTANTIATE_TEST_SUITE_P(Places, SecretVariable, ::testing::Values(0, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? "first" : info.param == 3 ? "last" : "middle";
                         });

TEST(SecretVariable, thatIsNotSetIsNone)
{
    SetEnvironmentVariableW(L"ZENTRAX_TEST_UNSET", nullptr);
    EXPECT_FALSE(cli::takeSecretVariable(L"ZENTRAX_TEST_UNSET").has_value());
}

TEST(SecretVariable, thatIsEmptyIsAnEmptyValue)
{
    SetEnvironmentVariableW(L"ZENTRAX_TEST_EMPTY", L"");
    const std::optional<Secret<std::wstring>> value = cli::takeSecretVariable(L"ZENTRAX_TEST_EMPTY");
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(value->empty());
}

TEST(Utf8Secret, encodesEveryPlaneAndReplacesAnUnpairedSurrogate)
{
    const std::wstring text = L"a\u00e9\u20ac\U0001F600" + std::wstring(1, static_cast<wchar_t>(0xD800)) + L"z";
    const Secret<std::string> utf8 = cli::utf8Secret(text);
    EXPECT_EQ(std::string(utf8.view().data(), utf8.size()), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDz");
}

} // namespace
} // namespace zentrax
