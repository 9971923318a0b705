// SPDX-License-Identifier: MIT
// Clicks the user made on the window's buttons while it was busy with a press and did not respond.
// They wait in the queue until the press ends; delivered then, a double click on Encrypt would
// encrypt the ciphertext it had just made.
#pragma once

#include <QObject>

class QWidget;

namespace zentrax {

// Drops the stale clicks on the buttons it watches; everything else that waited (keys typed into the
// text boxes, clicks elsewhere, timer ticks, painting) is delivered as usual.
class StaleClickFilter final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Watches button (the filter must outlive it or be destroyed first).
    void watch(QWidget* button);

    // Delivers every event that is waiting, after a round trip to the window system so that none is
    // still on its way, and drops among them the mouse button events on the watched buttons and the
    // Space key that presses them. Called as a press ends, before control returns to the event loop.
    void deliverWaitingEvents() noexcept;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_dropping = false;
};

// Calls deliverWaitingEvents when a press ends, on every road out of its handler.
class PressEnd
{
public:
    explicit PressEnd(StaleClickFilter& filter) noexcept : m_filter(filter) {}
    ~PressEnd() { m_filter.deliverWaitingEvents(); }
    PressEnd(const PressEnd&) = delete;
    PressEnd& operator=(const PressEnd&) = delete;

private:
    StaleClickFilter& m_filter;
};

} // namespace zentrax
