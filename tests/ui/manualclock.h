// SPDX-License-Identifier: MIT
// A clock the tests move by hand, and the interval timers that run on it, so the banner's timelines
// run in simulated milliseconds.
#pragma once

#include "ui/intervaltimer.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

namespace zentrax::testing {

class ManualClock
{
public:
    using Ms = std::chrono::milliseconds;

    ManualClock() = default;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Makes timers that run on this clock. The clock must outlive them.
    [[nodiscard]] TimerFactory factory();

    [[nodiscard]] Ms now() const noexcept { return m_now; }

    // Moves the clock on by span, delivering every tick that falls due on the way in time order,
    // each at its own instant. A tick is due one interval after its timer was enabled or last ticked.
    // A timer disabled by an earlier tick, even one at the same instant, delivers nothing more.
    void advance(Ms span);

    // Delivers a tick of the named timer now, out of its schedule; its next tick is then one interval
    // away. Returns false, and delivers nothing, when that timer is disabled.
    bool tick(const QString& name);

    [[nodiscard]] bool isEnabled(const QString& name) const;
    [[nodiscard]] Ms interval(const QString& name) const;

    // The order of ticks due at the same instant: the timers named earlier here go first. Without it
    // (and for timers not named) the timer whose countdown began earlier goes first, as drifting real
    // timers would deliver them, then the one made first.
    void setTieOrder(QStringList names) { m_tieOrder = std::move(names); }

    // Called after each tick delivered, with the time and the timer's name.
    std::function<void(Ms, const QString&)> onTick;

private:
    class Timer;
    friend class Timer;

    [[nodiscard]] Timer* find(const QString& name) const;
    [[nodiscard]] bool goesFirst(const Timer& a, const Timer& b) const;
    void deliver(Timer& timer);

    Ms m_now{0};
    int m_made = 0;
    std::vector<Timer*> m_timers;
    QStringList m_tieOrder;
};

} // namespace zentrax::testing
