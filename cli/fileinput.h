// SPDX-License-Identifier: MIT
// Reading a file named on the command line: opened by the bytes the system knows it by, read straight
// into the caller's memory with no buffer of its own, so a secret read from it is left nowhere else.
// The platform code of zentrax-cli's password file: fileinput_posix.cpp (open and read), and
// fileinput_windows.cpp (the file API, by the name's UTF-16).
#pragma once

#include <cstdint>
#include <string>

namespace zentrax::cli {

// A file named on the command line.
struct NamedFile
{
    // The bytes the command line gave: on POSIX what the system opens the file by, which need not be
    // UTF-8; on Windows UTF-8. Messages show them by refuse()'s rule.
    std::string name;

    [[nodiscard]] const std::string& path() const noexcept { return name; }
};

// An open file, closed when the object ends.
class FileInput
{
public:
    // Opens file for reading; isOpen() says whether it could be, errorString() why not.
    explicit FileInput(const NamedFile& file);
    ~FileInput();
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    [[nodiscard]] bool isOpen() const noexcept { return m_handle != Closed; }

    // What the open file is, which can be told without reading from it: the file standard input reads
    // (the same device and inode, whatever the name), a terminal, or another file.
    enum class Kind
    {
        Other,
        StandardInput,
        Terminal,
    };
    [[nodiscard]] Kind kind() const noexcept;

    // Reads up to size bytes into data: the count, 0 at the end, -1 on an error (errorString() says it).
    // A read interrupted by a signal is made again.
    [[nodiscard]] std::int64_t read(char* data, std::int64_t size) noexcept;

    // The system's words for the last failure to open or read.
    [[nodiscard]] std::string errorString() const;

private:
    static constexpr std::intptr_t Closed = -1;

    std::intptr_t m_handle = Closed; // a file descriptor, or a HANDLE on Windows
    std::uint32_t m_error = 0;       // errno, or GetLastError() on Windows
};

} // namespace zentrax::cli
