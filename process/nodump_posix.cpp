// SPDX-License-Identifier: MIT
#include "process/nodump.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace zentrax {

void makeProcessNonDumpable() noexcept
{
#ifdef __linux__
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

} // namespace zentrax
