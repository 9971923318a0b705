// SPDX-License-Identifier: MIT
#include "cli/output.h"

namespace zentrax::cli {

using namespace Qt::Literals::StringLiterals;

Output::Output(const Environment& environment, const std::optional<NamedFile>& file) : m_environment(environment)
{
    if (file) {
        m_file.emplace(*file);
    }
}

std::optional<RunResult> Output::open()
{
    if (m_file && !m_file->open()) {
        return refuse(u"cannot write '%1': %2"_s.arg(m_file->name(), m_file->errorString()));
    }
    return std::nullopt;
}

bool Output::write(QByteArrayView bytes)
{
    if (m_failed) {
        return false;
    }
    qsizetype written = 0;
    if (m_file) {
        written = m_file->write(bytes);
    } else if (m_environment.writeOutput) {
        written = m_environment.writeOutput(bytes, m_reason);
    }
    m_failed = written != bytes.size();
    m_begun = m_begun || written > 0;
    return !m_failed;
}

RunResult Output::finish()
{
    if (m_file && !m_failed && !m_file->commit()) {
        m_failed = true;
    }
    return m_failed ? failure() : RunResult{Done, {}};
}

RunResult Output::memoryRanOut()
{
    if (m_file && m_file->replaces()) {
        m_file->cancel();
        return refuse(u"memory ran out; '%1' was left as it was"_s.arg(m_file->name()));
    }
    return refuse(u"memory ran out"_s + (m_begun ? u"; the output is incomplete"_s : QString()));
}

RunResult Output::failure()
{
    const QString incomplete = m_begun ? u"; the output is incomplete"_s : QString();
    if (m_file) {
        const QString cannot = u"cannot write '%1': %2"_s.arg(m_file->name(), m_file->errorString());
        if (m_file->replaces()) {
            m_file->cancel();
            return refuse(cannot + u"; it was left as it was"_s);
        }
        return refuse(cannot + incomplete);
    }
    const QString reason = m_reason.isEmpty() ? QString() : u": "_s + m_reason;
    return refuse(u"cannot write standard output"_s + reason + incomplete);
}

} // namespace zentrax::cli
