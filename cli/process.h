// SPDX-License-Identifier: MIT
// zentrax-cli's process, the platform's way: its standard streams made ready at start, standard output
// written, the password variable taken out of the environment, the command line in the system's bytes.
// Platform code: process_posix.cpp, and process_windows.cpp.
#pragma once

#include "cli/secrets.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrax::cli {

// Makes the standard streams ready for the result; call it before anything else opens a file. Holds
// descriptors 0 to 2 (standardstreams.h), so a stream closed at the start refuses what is written to
// it; takes them byte for byte; makes a write past a file-size limit fail like one to a full disk
// instead of ending the program.
void prepareStandardStreams() noexcept;

// Writes bytes straight to standard output, so the count written is the system's own: all of them,
// or fewer with the system's reason in reason (an interrupted write is made again); none, with the
// reason for a bad descriptor, when standard output was closed at the start.
[[nodiscard]] std::size_t writeStandardOutput(std::string_view bytes, std::string& reason);

// The value of ZENTRAX_PASSWORD as bytes when it is set, taken out of the process's environment, so
// others who may read the environment (/proc/PID/environ, a debugger) do not find it there.
[[nodiscard]] std::optional<SecretBytes> takePasswordVariable();

// The command line, one string for each argument, the program's name first: on POSIX the bytes of argv,
// which name a file whatever they are; on Windows the wide command line in UTF-8.
[[nodiscard]] std::vector<std::string> commandLine(int argc, char** argv);

} // namespace zentrax::cli
