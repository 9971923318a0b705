// SPDX-License-Identifier: MIT
#include "cli/output.h"

namespace zentrax::cli {

Output::Output(const Environment& environment, const std::optional<NamedFile>& file) : m_environment(environment)
{
    if (file) {
        m_file.emplace(*file);
    }
}

std::optional<RunResult> Output::open()
{
    if (m_file && !m_file->open()) {
        return refuse("cannot write '" + m_file->name() + "': " + m_file->errorString());
    }
    return std::nullopt;
}

bool Output::write(std::string_view bytes)
{
    // One short piece ends the output: a later one would leave a gap in it.
    if (m_failed) {
        return false;
    }
    std::size_t written = 0;
    if (m_file) {
        written = m_file->write(bytes);
    } else if (m_environment.writeOutput) {
        written = m_environment.writeOutput(bytes, m_reason);
    }
    // With 4 of 10 bytes written both flags are set, and failure() can call the output incomplete;
    // with 0 of the first piece only m_failed is.
    m_failed = written != bytes.size();
    m_begun = m_begun || written > 0;
    return !m_failed;
}

RunResult Output::finish()
{
    // A result with a missing piece is never committed. A commit that fails is reported by
    // failure(), like a failed write.
    if (m_file && !m_failed && !m_file->commit()) {
        m_failed = true;
    }
    return m_failed ? failure() : RunResult{Done, {}};
}

RunResult Output::memoryRanOut()
{
    if (m_file && m_file->replaces()) {
        // Dropped only after replaces() was asked, since cancelling resets it.
        m_file->cancel();
        return refuse("memory ran out; '" + m_file->name() + "' was left as it was");
    }
    return refuse(m_begun ? "memory ran out; the output is incomplete" : "memory ran out");
}

RunResult Output::failure()
{
    const std::string incomplete = m_begun ? "; the output is incomplete" : "";
    if (m_file) {
        const std::string cannot = "cannot write '" + m_file->name() + "': " + m_file->errorString();
        // The pieces went to a new file, not to the name, so m_begun does not count here.
        if (m_file->replaces()) {
            m_file->cancel();
            return refuse(cannot + "; it was left as it was");
        }
        return refuse(cannot + incomplete);
    }
    const std::string reason = m_reason.empty() ? "" : ": " + m_reason;
    return refuse("cannot write standard output" + reason + incomplete);
}

} // namespace zentrax::cli
