// SPDX-License-Identifier: MIT
// Windows has no setting of its own that this call makes: the process stays as the system starts it.
// Compiled only where CMake's WIN32 is set.
#include "process/nodump.h"

namespace zentrax {

void makeProcessNonDumpable() noexcept {}

} // namespace zentrax
