// SPDX-License-Identifier: MIT
// zentrax-cli as a function: the command line, standard input and the password sources go in; the
// result goes out in pieces to standard output (or to the file of -o), and the exit status and the
// text for standard error come back. main() only connects it to the process, so the tests can run
// every road through it in-process as well.
#pragma once

#include "cli/environment.h"
#include "cli/runresult.h"

#include <string>
#include <vector>

namespace zentrax::cli {

// Runs zentrax-cli with arguments, the command line's bytes (the program's name first, as in argv). Writes nothing
// itself but through environment.writeOutput and to the file of -o. Every refusal comes before the first byte of
// output; once output has begun only a failure to write it can follow, and err then says the output
// is incomplete (with -o: that the file was left as it was). Standard input is refused as soon as it
// passes what the command can take: for encrypt a text whose UTF-16LE image is longer than the longest
// message the ciphertext format holds (ciphertext::MaxMessageBytes), for decrypt what can no longer
// become ciphertext text (ciphertextinput.h). When memory runs out after the command line was read,
// the result is the refusal that says so, with the secrets wiped; earlier (and when not even that
// refusal can be made) throws std::bad_alloc.
[[nodiscard]] RunResult run(const std::vector<std::string>& arguments, const Environment& environment);

} // namespace zentrax::cli
