// SPDX-License-Identifier: MIT
#include "ui/busycursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace zentrax {

BusyCursor::BusyCursor()
{
    // Qt keeps override cursors on a stack, so this push needs exactly one matching restore.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    release();
}

void BusyCursor::release() noexcept
{
    // Without the flag, release() followed by the destructor would pop a cursor pushed elsewhere.
    if (m_active) {
        m_active = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

} // namespace zentrax
