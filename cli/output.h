// SPDX-License-Identifier: MIT
// Where zentrax-cli's result goes: standard output, or the file of -o (outputfile.h), and the refusal
// that says what became of it when a piece could not be written.
#pragma once

#include "cli/environment.h"
#include "cli/outputfile.h"
#include "cli/runresult.h"

#include <optional>
#include <string>
#include <string_view>

namespace zentrax::cli {

// Where the result goes. Standard output takes each piece as it is made. The file of -o is opened by
// the rules of outputfile.h: either each piece reaches what its name leads to as it is written, as
// with standard output, or the result takes the file's place only once it is complete, so a failure
// leaves the file as it was and nothing half written under its name.
class Output
{
public:
    // Writes to environment.writeOutput without file, to the file of -o with it. environment must
    // outlive the object.
    Output(const Environment& environment, const std::optional<NamedFile>& file);

    // Opens the file of -o; the refusal when it cannot be used.
    [[nodiscard]] std::optional<RunResult> open();

    // Whether nothing written is seen by anyone until finish gives the file of -o its name: the result
    // is an unnamed file (outputfile.h) until then. A command may then write before its last check.
    [[nodiscard]] bool unseenUntilFinish() const noexcept { return m_file && m_file->unnamed(); }

    // Writes one piece; false once a piece could not be written in full, which failure() then explains.
    [[nodiscard]] bool write(std::string_view bytes);

    // Gives the file its name once the whole result is written: the command's result, or the failure
    // when the result or its name could not be written.
    [[nodiscard]] RunResult finish();

    // The refusal of a command that ran out of memory: a file of -o that is replaced is left as it was.
    [[nodiscard]] RunResult memoryRanOut();

    // The refusal after a piece was not written in full: which output, the system's reason, and whether
    // the output is incomplete or the file of -o was left as it was.
    [[nodiscard]] RunResult failure();

private:
    const Environment& m_environment;
    std::optional<OutputFile> m_file;
    std::string m_reason;
    bool m_begun = false;
    bool m_failed = false;
};

} // namespace zentrax::cli
