// SPDX-License-Identifier: MIT
// The fixture of the -o tests: a folder of its own for each test, removed when it ends, so a file left
// behind beside the output shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace zentrax::testing {

class OutputFolder : public ::testing::Test
{
protected:
    OutputFolder()
    {
        static int counter = 0;
        m_folder = std::filesystem::temp_directory_path() /
                   ("zentrax-cli-output-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directory(m_folder);
    }
    ~OutputFolder() override { std::filesystem::remove_all(m_folder); }

    // name in the folder; path("") is the folder with a final slash.
    [[nodiscard]] std::string path(const std::string& name) const { return (m_folder / name).string(); }
    [[nodiscard]] std::string content(const std::string& name) const
    {
        std::ifstream file(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // The names in folder (a folder in the test's folder; empty: the test's folder), sorted.
    [[nodiscard]] std::vector<std::string> names(const std::string& folder = "") const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path(folder))) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::filesystem::path m_folder;
};

} // namespace zentrax::testing
