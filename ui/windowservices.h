// SPDX-License-Identifier: MIT
// What the main window takes from outside: where the codec's messages show, its timers, and how the
// program ends. Each part left empty is the real program's.
#pragma once

#include "ui/intervaltimer.h"

#include <functional>

namespace zentrax::modAES {
class MessageBox;
}

namespace zentrax {

struct WindowServices
{
    // Shows the codec's invalid-password message; must outlive the window. Null: a modal QMessageBox
    // over the window.
    modAES::MessageBox* messageBox = nullptr;
    // Makes the banner's three timers. Empty: QTimers (QtIntervalTimer).
    TimerFactory timers;
    // Ends the program at once, without asking or closing anything first. Empty:
    // QCoreApplication::exit(0), which returns from the event loop without closing any window.
    std::function<void()> quit;
};

} // namespace zentrax
