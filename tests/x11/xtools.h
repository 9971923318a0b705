// SPDX-License-Identifier: MIT
// What the X server says about windows and selections, asked through xdotool, xprop and xclip as a
// user's tools would, and input sent through the XTEST extension (xdotool): the tests check the window
// system's view, not Qt's. Every call gives up after a few seconds.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentrax::testing::x11 {

// Runs xdotool or xprop with arguments; their standard output, or nothing when the tool failed or
// did not end in time.
[[nodiscard]] std::optional<QString> tool(const QString& program, const QStringList& arguments);

// The window's place on the screen as the X server has it (its client area, without the frame).
[[nodiscard]] std::optional<QRect> geometry(quint64 window);
[[nodiscard]] std::optional<QSize> screenSize();
// The window that has the keyboard focus; 0 when none or the window manager's own has it.
[[nodiscard]] quint64 focusedWindow();
// The value of property on window, as xprop prints it after the name ("= ..." or ": ...").
[[nodiscard]] QString property(quint64 window, const QString& name);

// What xclip reads from the selection named ("primary" or "clipboard"): empty when no program holds it,
// nullopt when xclip could not run. This process's events are handled meanwhile, since it may be the
// owner that has to answer.
[[nodiscard]] std::optional<QString> selection(const QString& name);

// Input as from a mouse and a keyboard.
bool click(quint64 window, QPoint at, int times = 1); // at: in window's coordinates; times 2: a double click
bool key(const QString& keys);                        // xdotool key names, e.g. "Return"

} // namespace zentrax::testing::x11
