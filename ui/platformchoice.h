// SPDX-License-Identifier: MIT
// Which of Qt's platform plugins the window runs on. The window is frameless, centred on the screen and
// kept out of the taskbar, and only X11 lets a program do all three: a Wayland compositor places its
// windows itself and has no request to leave one out of the taskbar. So on a Wayland session that
// also offers X11 through XWayland, the window asks for xcb, unless the user chose a platform.
#pragma once

#include <QByteArray>

#include <optional>

namespace zentrax {

// The environment variables the choice depends on; unset ones are nullopt.
struct SessionEnvironment
{
    std::optional<QByteArray> qtQpaPlatform;  // QT_QPA_PLATFORM, the user's choice of plugin
    std::optional<QByteArray> display;        // DISPLAY, set where an X server (such as XWayland) is there
    std::optional<QByteArray> waylandDisplay; // WAYLAND_DISPLAY
    std::optional<QByteArray> xdgSessionType; // XDG_SESSION_TYPE
};

// The value QT_QPA_PLATFORM should take, or nullopt to leave Qt's own choice alone. Rules:
// - a non-empty QT_QPA_PLATFORM is the user's choice and always wins (Qt ignores an empty one, so
//   does this);
// - on a Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland", the test Qt itself uses)
//   with a non-empty DISPLAY, the answer is "xcb;wayland": X11 first, and Wayland should the xcb plugin
//   be missing or the X server refuse the connection, so the window still opens;
// - everywhere else nullopt: Qt already picks xcb on an X11 session, and without DISPLAY there is no X
//   server to pick.
// A -platform option on the command line still overrides the variable, as Qt reads it last.
[[nodiscard]] std::optional<QByteArray> platformFor(const SessionEnvironment& environment);

// The variables of this process.
[[nodiscard]] SessionEnvironment currentSessionEnvironment();

// Sets QT_QPA_PLATFORM for this process as platformFor says. Call before QApplication is created.
void choosePlatform();

} // namespace zentrax
