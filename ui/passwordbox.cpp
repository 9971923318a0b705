// SPDX-License-Identifier: MIT
#include "ui/passwordbox.h"

#include "ui/asteriskstyle.h"
#include "ui/firstlinevalidator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopedValueRollback>

namespace zentrax {

PasswordBox::PasswordBox(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(MaxLength);
    setValidator(new FirstLineValidator(this));
    auto* mask = new AsteriskStyle;
    mask->setParent(this); // deleted with the box, after the box has stopped using it
    setStyle(mask);
    if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard->supportsSelection()) {
        connect(clipboard, &QClipboard::selectionChanged, this, &PasswordBox::selectionChanged);
    }
}

bool PasswordBox::event(QEvent* event)
{
    // One more while Qt handles the event, set back on every road out, so a later selection is never taken
    // for one of this box's.
    const QScopedValueRollback underway(m_eventsUnderway, m_eventsUnderway + 1);
    return QLineEdit::event(event);
}

void PasswordBox::selectionChanged()
{
    // Qt's line edit sets the selection from within a key, mouse or menu event of this box, and the
    // signal comes at once, before the event loop could answer another program's request for it.
    // Another program's selection arriving meanwhile is not ours to clear: ownsSelection() tells.
    if (m_eventsUnderway == 0) {
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsSelection()) {
        clipboard->clear(QClipboard::Selection);
    }
}

} // namespace zentrax
