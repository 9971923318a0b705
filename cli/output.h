// SPDX-License-Identifier: MIT
// Where zentrax-cli's result goes: standard output, or the file of -o, and the refusal that says what
// became of it when a piece could not be written.
#pragma once

#include "cliapp.h"

#include <QByteArrayView>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <optional>

namespace zentrax::cli {

// Where the result goes. Standard output takes each piece as it is made. The file of -o is written to
// a new file beside it (QSaveFile, which follows a symbolic link to its target) that takes the file's
// name only once the result is complete, so a failure leaves an existing file as it was and no file
// half written under its name. A name that is not a file (a device, a pipe) is written directly, as
// standard output is: renaming a file onto it would replace it.
class Output
{
public:
    // Writes to environment.writeOutput without path, to the file path names with it. environment must
    // outlive the object.
    Output(const Environment& environment, const std::optional<QString>& path);

    // Opens the file, or the new file beside it; the refusal when it cannot be.
    [[nodiscard]] std::optional<RunResult> open();

    // Writes one piece; false once a piece could not be written in full, which failure() then explains.
    [[nodiscard]] bool write(QByteArrayView bytes);

    // Gives the file its name once the whole result is written: the command's result, or the failure
    // when the result or its name could not be written.
    [[nodiscard]] RunResult finish();

    // The refusal of a command that ran out of memory: the file of -o is left as it was.
    [[nodiscard]] RunResult memoryRanOut();

    // The refusal after a piece was not written in full: which output, the system's reason, and whether
    // the output is incomplete or the file of -o was left as it was.
    [[nodiscard]] RunResult failure();

private:
    [[nodiscard]] QFileDevice* device() noexcept;

    const Environment& m_environment;
    QString m_path;
    std::optional<QSaveFile> m_saved;
    std::optional<QFile> m_direct;
    QString m_reason;
    bool m_begun = false;
    bool m_failed = false;
};

} // namespace zentrax::cli
