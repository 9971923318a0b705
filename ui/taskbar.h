// SPDX-License-Identifier: MIT
// Keeping the window out of the taskbar where the window type alone does not.
#pragma once

class QWidget;

namespace zentrax {

// Asks the window manager not to list window in the taskbar. A Qt::Tool window already stays out of
// it on Windows and macOS; on X11 Qt only sets the utility window type, so this adds
// _NET_WM_STATE_SKIP_TASKBAR to the window's _NET_WM_STATE. Call it while window is created but not
// yet mapped (from its show event): the window manager reads the state when it maps the window, and
// drops it again when the window is withdrawn. Does nothing on other platforms.
void keepOffTaskbar(QWidget& window);

} // namespace zentrax
