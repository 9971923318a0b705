// SPDX-License-Identifier: MIT
// The window's password box: a one-line text box whose text leaves the program by the user's copy
// alone.
#pragma once

#include <QLineEdit>

namespace zentrax {

// A QLineEdit with these rules:
// - it holds at most MaxLength characters (UTF-16 code units), the classic limit of a one-line box:
//   only the first 16 reach the key, and Qt lays the whole line out again at every caret blink, so a
//   pasted megabyte would keep a core busy while the box has the focus; the rest of a longer paste or
//   typing past it is dropped, as a one-line box of Windows does;
// - a paste or drop keeps its first line (FirstLineValidator);
// - its mask shows each character as one '*' (AsteriskStyle);
// - it never exports the X primary selection, masked or not: Qt's line edit offers every selection
//   of clear text there, where any program may read it long after focus has left, and has no switch
//   for it, so the box takes back what Qt put there while it handled one of its own events. Copy
//   (Ctrl+C, the context menu) goes to the clipboard as in any line edit.
class PasswordBox final : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int MaxLength = 32767;

    explicit PasswordBox(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    // Called whenever the primary selection changes; withdraws it when this box's event set it.
    void selectionChanged();

    int m_eventsUnderway = 0; // this box's events being handled, nested ones counted
};

} // namespace zentrax
