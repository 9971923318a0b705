// SPDX-License-Identifier: MIT
// Starting Qt's platform plugin without its abort. When no plugin starts (no display to connect to,
// an X server that is not there, a plugin that is not installed), Qt writes its reasons and a plea to
// reinstall the application, then ends the program with SIGABRT. The window program instead ends with
// one line saying it cannot open a display, and exit status 2.
#pragma once

#include <functional>

namespace zentrax {

// Runs create, the creation of the QApplication, with Qt's messages held back. Should Qt give up
// meanwhile (a fatal message), the program writes
//     zentrax: cannot open a display: REASON
// REASON being the first message Qt held (such as "could not connect to display :1"), and exits at
// once with status 2. When the platform started, the held messages go on to the handler that was there
// before, in their order, so nothing Qt said is lost.
void startPlatform(const std::function<void()>& create);

} // namespace zentrax
