// SPDX-License-Identifier: MIT
// Keeping the secrets in the process's memory (passwords, texts, key schedules) out of core files and
// away from debuggers that other processes of the same user would attach.
#pragma once

namespace zentrax {

// Makes the process non-dumpable, for its whole life: a crash or SIGQUIT writes no core file and no
// other unprivileged process may ptrace it or read its memory. Call it first thing in main(), before any
// secret is held. Does nothing where the system offers no such setting (only Linux has one here);
// a failure is not reported, since the program works the same without it.
void makeProcessNonDumpable() noexcept;

} // namespace zentrax
