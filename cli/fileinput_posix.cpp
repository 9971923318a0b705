// SPDX-License-Identifier: MIT
#include "cli/fileinput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentrax::cli {

FileInput::FileInput(const NamedFile& file)
{
    // A failed open gives -1, the value of Closed, so isOpen() needs no flag of its own.
    m_handle = open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
    m_error = m_handle < 0 ? static_cast<std::uint32_t>(errno) : 0;
}

FileInput::~FileInput()
{
    if (isOpen()) {
        close(static_cast<int>(m_handle));
    }
}

std::int64_t FileInput::read(char* data, std::int64_t size) noexcept
{
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(m_handle), data, static_cast<std::size_t>(size));
        // Only EINTR goes round again. A short count is returned as it is, so a caller that wants
        // the whole file reads on until 0.
        if (got >= 0 || errno != EINTR) {
            m_error = got < 0 ? static_cast<std::uint32_t>(errno) : 0;
            return got;
        }
    }
}

FileInput::Kind FileInput::kind() const noexcept
{
    const int fd = static_cast<int>(m_handle);
    struct stat file = {};
    struct stat input = {};
    // Tested before isatty(), so a terminal that standard input also reads counts as
    // StandardInput. An inode number is unique only within its device, hence both.
    if (fstat(fd, &file) == 0 && fstat(STDIN_FILENO, &input) == 0 && file.st_dev == input.st_dev &&
        file.st_ino == input.st_ino) {
        return Kind::StandardInput;
    }
    return isatty(fd) != 0 ? Kind::Terminal : Kind::Other;
}

std::string FileInput::errorString() const
{
    return std::strerror(static_cast<int>(m_error));
}

} // namespace zentrax::cli
