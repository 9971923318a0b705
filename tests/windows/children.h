// SPDX-License-Identifier: MIT
// The child modes of the Windows test program (child.h), each defined beside the tests that start it.
#pragma once

namespace zentrax::testing {

// "--prompt-child": reads a line on the console's prompt and writes it in UTF-16LE to standard output;
// exit status 3 when it read none.
int runPromptChild();

// "--take-child" and "--keep-child": takes ZENTRAX_PASSWORD out of the environment (or, keeping it, only
// reads it), writes its value in UTF-16LE to standard output, then waits for standard input to end.
int runVariableChild(bool take);

} // namespace zentrax::testing
