// SPDX-License-Identifier: MIT
// The interval timer of the real program: a precise QTimer on the user-interface thread, held to the
// rules of IntervalTimer where QTimer's own behaviour differs. No tick arrives before its interval has
// elapsed (a busy thread may deliver it late).
#pragma once

#include "ui/intervaltimer.h"

#include <QPointer>

class QTimer;

namespace zentrax {

class QtIntervalTimer final : public IntervalTimer
{
public:
    // Creates a disabled timer as a child of owner, with objectName name.
    QtIntervalTimer(QObject& owner, const QString& name, std::chrono::milliseconds interval,
                    std::function<void()> onTick);
    ~QtIntervalTimer() override;
    QtIntervalTimer(const QtIntervalTimer&) = delete;
    QtIntervalTimer& operator=(const QtIntervalTimer&) = delete;

    void setEnabled(bool enabled) override;
    [[nodiscard]] bool isEnabled() const override;
    [[nodiscard]] std::chrono::milliseconds interval() const override;

    // A TimerFactory that makes QtIntervalTimers.
    [[nodiscard]] static TimerFactory factory();

private:
    void timeout();

    QPointer<QTimer> m_timer;
    std::chrono::milliseconds m_interval;
    std::function<void()> m_onTick;
    bool m_enabled = false;
};

} // namespace zentrax
