// SPDX-License-Identifier: MIT
#include "cli/fileinput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zentrax::cli {

FileInput::FileInput(const NamedFile& file)
{
    m_handle = open(file.path().constData(), O_RDONLY | O_CLOEXEC);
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
        if (got >= 0 || errno != EINTR) {
            m_error = got < 0 ? static_cast<std::uint32_t>(errno) : 0;
            return got;
        }
    }
}

QString FileInput::errorString() const
{
    return QString::fromLocal8Bit(std::strerror(static_cast<int>(m_error)));
}

} // namespace zentrax::cli
