// SPDX-License-Identifier: MIT
#include "ui/staleclicks.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace zentrax {

void StaleClickFilter::watch(QWidget* button)
{
    button->installEventFilter(this);
}

void StaleClickFilter::deliverWaitingEvents() noexcept
{
    m_dropping = true;
    // Delivers what Qt holds, asks the window system for what it still holds, and delivers that too.
    // An exception from an event's handler (memory running out while painting) stops the delivery
    // here; what is left waits for the event loop.
    try {
        QGuiApplication::sync();
    } catch (...) {
    }
    m_dropping = false;
}

bool StaleClickFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_dropping) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace zentrax
