// SPDX-License-Identifier: MIT
// Where the window manager's behaviour differs from what the window needs: staying out of the taskbar,
// the keyboard focus after a window shows or a modal box over it closes, and where a window really
// stands on the screen.
#pragma once

#include <QRect>

class QWidget;

namespace zentrax {

// Asks the window manager not to list window in the taskbar. A Qt::Tool window already stays out of
// it on Windows and macOS; on X11 Qt only sets the utility window type, so this adds
// _NET_WM_STATE_SKIP_TASKBAR to the window's _NET_WM_STATE. Call it while window is created but not
// yet mapped (from its show event): the window manager reads the state when it maps the window, and
// drops it again when the window is withdrawn. Does nothing on other platforms.
void keepOffTaskbar(QWidget& window);

// Makes window the active window and puts the keyboard focus on focus (a child of window), or on the
// child that last had it when focus is null. Some window managers (openbox) give the focus to no window
// when a window that skips the taskbar first shows, nor when a modal box over it closes: the keys
// typed next would be lost.
void activate(QWidget& window, QWidget* focus = nullptr);

// Moves window to where the window system really shows it, when Qt believes it elsewhere (see
// shownGeometry): what Qt places from the window's position, a context menu opened from the keyboard
// or a dialog, would otherwise open far from it. Call it once the window is active, when the window
// manager has put it in place. Does nothing when the two agree.
void correctPosition(QWidget& window);

// The geometry at which the window system shows the visible top-level window, in Qt's global
// coordinates. On X11 this asks the X server: Qt may read a window's position while the window manager
// is putting its frame around it (openbox), take 0, 0 from there and hear of no change afterwards.
// Elsewhere, and for a hidden window, window's geometry().
[[nodiscard]] QRect shownGeometry(const QWidget& window);

} // namespace zentrax
