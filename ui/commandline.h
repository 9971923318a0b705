// SPDX-License-Identifier: MIT
// The window program's own command line: --help and --version, answered before any window or display
// exists, and the refusal of anything it does not know. Qt's standard options (-platform, -display,
// -style, ...) are let through for QApplication to read.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace zentrax {

struct CommandLineOutcome
{
    // Set when the program ends here, without a window: 0 after --help or --version, 2 for a usage
    // error. Unset: go on and open the window.
    std::optional<int> exitStatus;
    QByteArray out; // for standard output
    QByteArray err; // for standard error: one line, for a usage error only
};

// Reads arguments (the program's name first, as QCoreApplication::arguments() gives them). Writes
// nothing itself. Needs a QCoreApplication, whose application name and version the help and the
// version text show.
[[nodiscard]] CommandLineOutcome readCommandLine(const QStringList& arguments);

} // namespace zentrax
