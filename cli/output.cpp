// SPDX-License-Identifier: MIT
#include "output.h"

#include <QFileInfo>

namespace zentrax::cli {

using namespace Qt::Literals::StringLiterals;

Output::Output(const Environment& environment, const std::optional<QString>& path)
    : m_environment(environment), m_path(path.value_or(QString()))
{
    if (!path) {
        return;
    }
    const QFileInfo info(*path);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        m_direct.emplace(*path);
    } else {
        m_saved.emplace(*path);
    }
}

std::optional<RunResult> Output::open()
{
    // Unbuffered: the pieces are large, and plaintext is not left in a buffer of the file's own.
    QFileDevice* file = device();
    if (file != nullptr && !file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return refuse(u"cannot write '%1': %2"_s.arg(m_path, file->errorString()));
    }
    return std::nullopt;
}

bool Output::write(QByteArrayView bytes)
{
    if (m_failed) {
        return false;
    }
    qsizetype written = 0;
    if (QFileDevice* file = device()) {
        // A short write is retried, so a failure comes with the system's reason.
        for (qint64 n = 0; written < bytes.size(); written += n) {
            n = file->write(bytes.data() + written, bytes.size() - written);
            if (n <= 0) {
                break;
            }
        }
    } else if (m_environment.writeOutput) {
        written = m_environment.writeOutput(bytes, m_reason);
    }
    m_failed = written != bytes.size();
    m_begun = m_begun || written > 0;
    return !m_failed;
}

RunResult Output::finish()
{
    if (m_saved && !m_failed && !m_saved->commit()) {
        m_failed = true;
    }
    return m_failed ? failure() : RunResult{Done, {}};
}

RunResult Output::memoryRanOut()
{
    if (m_saved) {
        m_saved->cancelWriting();
        return refuse(u"memory ran out; '%1' was left as it was"_s.arg(m_path));
    }
    return refuse(u"memory ran out"_s + (m_begun ? u"; the output is incomplete"_s : QString()));
}

RunResult Output::failure()
{
    if (m_saved) {
        const QString reason = m_saved->errorString();
        m_saved->cancelWriting();
        return refuse(u"cannot write '%1': %2; it was left as it was"_s.arg(m_path, reason));
    }
    const QString incomplete = m_begun ? u"; the output is incomplete"_s : QString();
    if (m_direct) {
        return refuse(u"cannot write '%1': %2"_s.arg(m_path, m_direct->errorString()) + incomplete);
    }
    const QString reason = m_reason.isEmpty() ? QString() : u": "_s + m_reason;
    return refuse(u"cannot write standard output"_s + reason + incomplete);
}

QFileDevice* Output::device() noexcept
{
    if (m_saved) {
        return &*m_saved;
    }
    return m_direct ? &*m_direct : nullptr;
}

} // namespace zentrax::cli
