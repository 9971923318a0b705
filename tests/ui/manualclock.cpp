// SPDX-License-Identifier: MIT
#include "tests/ui/manualclock.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zentrax::testing {

// Runs interval timers on simulated time. Each timer adds itself to the clock's list when made and
// leaves it when destroyed; advance keeps picking the enabled timer that is due first, sets the
// clock to that instant and delivers its tick. A tick's callbacks may enable or disable timers, so
// the list is searched afresh after each delivery. tick uses the same delivery path but leaves the
// current time alone.
class ManualClock::Timer final : public IntervalTimer
{
public:
    Timer(ManualClock& clock, QString name, Ms interval, std::function<void()> onTick)
        : m_clock(clock), m_name(std::move(name)), m_interval(interval), m_onTick(std::move(onTick)),
          m_order(clock.m_made++)
    {
        m_clock.m_timers.push_back(this);
    }
    ~Timer() override { std::erase(m_clock.m_timers, this); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setEnabled(bool enabled) override
    {
        // Only the change from disabled to enabled starts a countdown; enabling a running timer
        // leaves its due time as it was.
        if (enabled && !m_enabled) {
            m_startedAt = m_clock.m_now;
            m_due = m_clock.m_now + m_interval;
        }
        m_enabled = enabled;
    }
    bool isEnabled() const override { return m_enabled; }
    Ms interval() const override { return m_interval; }

    ManualClock& m_clock;
    QString m_name;
    Ms m_interval;
    std::function<void()> m_onTick;
    int m_order;
    bool m_enabled = false;
    Ms m_startedAt{0};
    Ms m_due{0};
};

TimerFactory ManualClock::factory()
{
    return [this](QObject& /*owner*/, const QString& name, Ms interval,
                  std::function<void()> onTick) -> std::unique_ptr<IntervalTimer> {
        return std::make_unique<Timer>(*this, name, interval, std::move(onTick));
    };
}

void ManualClock::advance(Ms span)
{
    const Ms until = m_now + span;
    // A timer enabled at 0 with a 400 ms interval ticks at 400 and 800 in a span of 1000, and is
    // left due at 1200.
    for (;;) {
        Timer* next = nullptr;
        for (Timer* t : m_timers) {
            if (t->m_enabled && t->m_due <= until && (next == nullptr || goesFirst(*t, *next))) {
                next = t;
            }
        }
        if (next == nullptr) {
            break;
        }
        m_now = next->m_due;
        deliver(*next);
    }
    m_now = until;
}

bool ManualClock::tick(const QString& name)
{
    Timer* timer = find(name);
    if (!timer->m_enabled) {
        return false;
    }
    deliver(*timer);
    return true;
}

bool ManualClock::isEnabled(const QString& name) const
{
    return find(name)->m_enabled;
}

ManualClock::Ms ManualClock::interval(const QString& name) const
{
    return find(name)->m_interval;
}

ManualClock::Timer* ManualClock::find(const QString& name) const
{
    const auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer* t) { return t->m_name == name; });
    if (it == m_timers.end()) {
        throw std::invalid_argument("no timer named " + name.toStdString());
    }
    return *it;
}

bool ManualClock::goesFirst(const Timer& a, const Timer& b) const
{
    if (a.m_due != b.m_due) {
        return a.m_due < b.m_due;
    }
    const auto rank = [this](const Timer& t) {
        const qsizetype at = m_tieOrder.indexOf(t.m_name);
        // Names not listed share the rank after the last listed one: with two names listed these
        // rank 0 and 1, and the rest 2.
        return at < 0 ? m_tieOrder.size() : at;
    };
    if (rank(a) != rank(b)) {
        return rank(a) < rank(b);
    }
    if (a.m_startedAt != b.m_startedAt) {
        return a.m_startedAt < b.m_startedAt;
    }
    return a.m_order < b.m_order;
}

void ManualClock::deliver(Timer& timer)
{
    // Set before the callback runs, so a callback that disables and enables the timer again has
    // the last word on its due time.
    timer.m_due = m_now + timer.m_interval; // periodic: a tick leaves its timer enabled
    const QString name = timer.m_name;
    timer.m_onTick();
    if (onTick) {
        onTick(m_now, name);
    }
}

} // namespace zentrax::testing
