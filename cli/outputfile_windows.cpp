// SPDX-License-Identifier: MIT
// The file of -o on Windows. Not built here: no build of this tree targets Windows yet (there is no
// Qt 6 for it on the build machines), so this file is kept to what such a build needs and is compiled
// only where CMake's WIN32 is set. Qt's QSaveFile replaces the file (rule 4, without keeping its owner);
// a name that is not a file is written directly; standard streams are not told apart.
#include "cli/outputfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <utility>

namespace zentrax::cli {

struct OutputFile::Platform
{
    std::optional<QSaveFile> saved;
    std::optional<QFile> direct;

    QFileDevice& device() { return saved ? static_cast<QFileDevice&>(*saved) : *direct; }
};

OutputFile::OutputFile(NamedFile file) : m_file(std::move(file)), m_platform(std::make_unique<Platform>()) {}

OutputFile::~OutputFile()
{
    cancel();
}

bool OutputFile::open()
{
    const QFileInfo info(m_file.name);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        m_platform->direct.emplace(m_file.name);
    } else {
        m_platform->saved.emplace(m_file.name);
    }
    // Unbuffered: the pieces are large, and plaintext is not left in a buffer of the file's own.
    return m_platform->device().open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool OutputFile::replaces() const noexcept
{
    return m_platform->saved.has_value();
}

bool OutputFile::unnamed() const noexcept
{
    return false; // QSaveFile writes to a named file beside the one it replaces
}

qsizetype OutputFile::write(QByteArrayView bytes)
{
    qsizetype written = 0;
    for (qint64 n = 0; written < bytes.size(); written += n) {
        n = m_platform->device().write(bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            break;
        }
    }
    return written;
}

bool OutputFile::commit()
{
    return !m_platform->saved || m_platform->saved->commit();
}

void OutputFile::cancel() noexcept
{
    if (m_platform->saved) {
        m_platform->saved->cancelWriting();
    }
}

QString OutputFile::errorString() const
{
    if (m_platform->saved) {
        return m_platform->saved->errorString();
    }
    return m_platform->direct ? m_platform->direct->errorString() : QString();
}

} // namespace zentrax::cli
