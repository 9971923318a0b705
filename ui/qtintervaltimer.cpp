// SPDX-License-Identifier: MIT
#include "ui/qtintervaltimer.h"

#include <QTimer>

#include <utility>

namespace zentrax {

QtIntervalTimer::QtIntervalTimer(QObject& owner, const QString& name, std::chrono::milliseconds interval,
                                 std::function<void()> onTick)
    : m_timer(new QTimer(&owner)), m_interval(interval), m_onTick(std::move(onTick))
{
    m_timer->setObjectName(name);
    // Qt's default coarse timers may tick up to 5 % early; the banner's timeline holds only if no tick
    // ever comes before its interval has elapsed.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(interval);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { timeout(); });
}

QtIntervalTimer::~QtIntervalTimer()
{
    delete m_timer.data(); // null when the owner has already gone
}

void QtIntervalTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled) {
        // QTimer::start() would restart a running countdown; an enabled timer must run on.
        return;
    }
    m_enabled = enabled;
    if (m_timer.isNull()) {
        return;
    }
    if (enabled) {
        m_timer->start();
    } else {
        m_timer->stop();
    }
}

bool QtIntervalTimer::isEnabled() const
{
    return m_enabled;
}

std::chrono::milliseconds QtIntervalTimer::interval() const
{
    return m_interval;
}

void QtIntervalTimer::timeout()
{
    // QTimer::stop() already withdraws a due activation on Qt's own event dispatchers; the flag also
    // drops a timeout that an event dispatcher queued before the timer was disabled.
    if (m_enabled) {
        m_onTick();
    }
}

TimerFactory QtIntervalTimer::factory()
{
    return [](QObject& owner, const QString& name, std::chrono::milliseconds interval,
              std::function<void()> onTick) -> std::unique_ptr<IntervalTimer> {
        return std::make_unique<QtIntervalTimer>(owner, name, interval, std::move(onTick));
    };
}

} // namespace zentrax
