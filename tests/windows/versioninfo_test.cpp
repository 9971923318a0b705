// SPDX-License-Identifier: MIT
// zentrax-cli.exe's version information, as Explorer and installers read it: the version the program
// shows (zentrax-cli --version), in the resource's text and in its numbers.
#include "tests/windows/cliprogram.h"
#include "version/version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

namespace {

class VersionInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::wstring path = zentrax::testing::cliProgram();
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version information, error " << GetLastError();
        m_block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, m_block.data()));
    }

    // The value named in the string table of US English in UTF-16, as the resource declares it.
    std::string text(const wchar_t* name)
    {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(m_block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
            value == nullptr) {
            return "(none)";
        }
        std::string ascii;
        for (const wchar_t* c = value; *c != L'\0'; ++c) {
            ascii += *c < 0x80 ? static_cast<char>(*c) : '?';
        }
        return ascii;
    }

    const VS_FIXEDFILEINFO* numbers()
    {
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(m_block.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
            length < sizeof(VS_FIXEDFILEINFO)) {
            return nullptr;
        }
        return info;
    }

private:
    std::vector<char> m_block;
};

TEST_F(VersionInfo, givesTheProgramsVersionAndNames)
{
    EXPECT_EQ(text(L"FileVersion"), ZENTRAX_VERSION_TEXT);
    EXPECT_EQ(text(L"ProductVersion"), ZENTRAX_VERSION_TEXT);
    EXPECT_EQ(text(L"OriginalFilename"), "zentrax-cli.exe");
    EXPECT_EQ(text(L"InternalName"), "zentrax-cli");
    EXPECT_EQ(text(L"ProductName"), "ZeNTRaX");
}

// The numbers are the text's major, minor and build, in the places Windows shows as
// major.minor.0.build: "1.00.0003" is 1.0.0.3.
TEST_F(VersionInfo, numbersAreThoseOfTheVersionText)
{
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    ASSERT_EQ(std::sscanf(ZENTRAX_VERSION_TEXT, "%u.%u.%u", &major, &minor, &build), 3);
    const VS_FIXEDFILEINFO* info = numbers();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    for (const auto& [high, low] : {std::pair{info->dwFileVersionMS, info->dwFileVersionLS},
                                    std::pair{info->dwProductVersionMS, info->dwProductVersionLS}}) {
        EXPECT_EQ(HIWORD(high), major);
        EXPECT_EQ(LOWORD(high), minor);
        EXPECT_EQ(HIWORD(low), 0u);
        EXPECT_EQ(LOWORD(low), build);
    }
}

} // namespace
