// SPDX-License-Identifier: MIT
// The interval timers of the window's banner sequence, behind a small interface so the sequence runs
// the same on Qt's timers and on a clock the tests control.
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace zentrax {

// A periodic timer with an enabled state. Implementations keep five rules the banner relies on:
// 1. While enabled it ticks again and again, once every interval; a tick does not disable it.
// 2. Enabling a disabled timer starts a full interval from that moment.
// 3. Enabling a timer that is already enabled changes nothing: its countdown runs on.
// 4. Disabling stops it at once: no further tick is delivered, not even one already due.
// 5. No tick is early: the k-th tick after enabling comes no sooner than k intervals after it. A
//    busy thread may deliver it late.
// Ticks arrive on the user-interface thread, one at a time, between the window's other events.
class IntervalTimer
{
public:
    virtual ~IntervalTimer() = default;

    virtual void setEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool isEnabled() const = 0;
    [[nodiscard]] virtual std::chrono::milliseconds interval() const = 0;
};

// Makes a disabled timer called name (the control's name, "Timer1") that calls onTick on every tick.
// owner is the window the timer belongs to; a timer does not outlive it.
using TimerFactory = std::function<std::unique_ptr<IntervalTimer>(
    QObject& owner, const QString& name, std::chrono::milliseconds interval, std::function<void()> onTick)>;

} // namespace zentrax
