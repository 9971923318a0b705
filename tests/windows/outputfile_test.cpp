// SPDX-License-Identifier: MIT
// zentrax-cli.exe -o FILE under wine, for the promises -o keeps on Windows (zentrax-cli(1)): the result
// takes the file's place whole, a failure leaves the file as it was, nothing is left beside it, and a
// device is written directly.
#include "tests/windows/child.h"
#include "tests/windows/cliprogram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <windows.h>

namespace zentrax {
namespace {

using testing::Child;

// A folder of the test's own, removed with what is in it when the test ends.
class OutputFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("zentrax-output-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    [[nodiscard]] std::filesystem::path path(const char* name) const { return m_folder / name; }

    // zentrax-cli.exe COMMAND -o OUTPUT with input on its standard input and the password "secret";
    // its exit code.
    static DWORD run(const std::wstring& command, const std::wstring& output, const std::string& input)
    {
        const std::wstring environment = std::wstring(L"ZENTRAX_PASSWORD=secret") + L'\0' + L'\0';
        Child child(testing::cliProgram(), command + L" -o \"" + output + L"\"", environment);
        child.write(input);
        static_cast<void>(child.read(SIZE_MAX));
        EXPECT_TRUE(child.waitForEnd());
        return child.exitCode();
    }

    static std::string contentOf(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The names in the folder, so that nothing left beside the file goes unseen.
    [[nodiscard]] std::size_t entries() const
    {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(m_folder), std::filesystem::directory_iterator()));
    }

private:
    std::filesystem::path m_folder;
};

// The ciphertext of "Hello" under "secret", with the line feed encrypt ends it with.
constexpr char HelloCiphertext[] = "A6C36E88896F6AF6F9EB16864817DD9271FEDF571823EC1ADBCBD30DBE6620F2\n";

TEST_F(OutputFolder, aNewNameGetsTheWholeResult)
{
    EXPECT_EQ(run(L"encrypt", path("new.hex").wstring(), "Hello"), 0u);
    EXPECT_EQ(contentOf(path("new.hex")), HelloCiphertext);
    EXPECT_EQ(entries(), 1u);
}

// What ReplaceFileW keeps of the replaced file (its access control list, creation time) wine does not
// keep, so only the replacement itself is shown here.
TEST_F(OutputFolder, replacesAFileWholeLeavingNothingBeside)
{
    std::ofstream(path("old.hex"), std::ios::binary) << "an older result, longer than the new one is";
    EXPECT_EQ(run(L"encrypt", path("old.hex").wstring(), "Hello"), 0u);
    EXPECT_EQ(contentOf(path("old.hex")), HelloCiphertext);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFolder, aFailureLeavesTheFileAsItWas)
{
    std::ofstream(path("kept.txt"), std::ios::binary) << "keep me";
    EXPECT_EQ(run(L"decrypt", path("kept.txt").wstring(), "not a ciphertext"), 2u);
    EXPECT_EQ(contentOf(path("kept.txt")), "keep me");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFolder, aDeviceIsWrittenDirectly)
{
    EXPECT_EQ(run(L"encrypt", L"NUL", "Hello"), 0u);
    EXPECT_EQ(entries(), 0u);
}

} // namespace
} // namespace zentrax
