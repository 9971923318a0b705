// SPDX-License-Identifier: MIT
// The real program's timer holds the four rules the banner relies on, where QTimer alone does not.
#include "ui/qtintervaltimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace zentrax {
namespace {

using namespace std::chrono_literals;

TEST(QtIntervalTimer, startsDisabledAsANamedChildOfItsOwner)
{
    QObject owner;
    int ticks = 0;
    const auto timer = QtIntervalTimer::factory()(owner, "Timer9", 40ms, [&] { ++ticks; });
    auto* qtimer = owner.findChild<QTimer*>("Timer9");
    ASSERT_NE(qtimer, nullptr);
    EXPECT_FALSE(timer->isEnabled());
    EXPECT_FALSE(qtimer->isActive());
    EXPECT_EQ(timer->interval(), 40ms);
    EXPECT_EQ(qtimer->interval(), 40);
    QTest::qWait(120);
    EXPECT_EQ(ticks, 0);
}

TEST(QtIntervalTimer, ticksAgainAndAgainUntilDisabled)
{
    QObject owner;
    int ticks = 0;
    QtIntervalTimer timer(owner, "t", 10ms, [&] { ++ticks; });
    timer.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
    EXPECT_TRUE(timer.isEnabled()) << "a tick disabled its timer";
    timer.setEnabled(false);
    const int seen = ticks;
    QTest::qWait(60);
    EXPECT_EQ(ticks, seen);
}

// Qt's default coarse timers may tick up to 5 % early. Several intervals run side by side, each enabled
// twice, so that a timer that rounds its ticks to a coarser grid shows an early one.
TEST(QtIntervalTimer, noTickArrivesBeforeItsIntervalHasElapsed)
{
    struct Run
    {
        std::chrono::milliseconds interval;
        QElapsedTimer sinceEnabled; // started before the timer is enabled, so it never reads short
        std::vector<qint64> ticksNs;
        std::unique_ptr<IntervalTimer> timer;
    };
    constexpr int TicksPerRun = 6;
    QObject owner;
    std::vector<std::unique_ptr<Run>> runs;
    for (const auto interval : {21ms, 47ms, 100ms, 133ms, 201ms}) {
        auto run = std::make_unique<Run>();
        run->interval = interval;
        Run& r = *run;
        r.timer = QtIntervalTimer::factory()(owner, "t", interval, [&r] {
            r.ticksNs.push_back(r.sinceEnabled.nsecsElapsed());
            if (r.ticksNs.size() == TicksPerRun) {
                r.timer->setEnabled(false);
            }
        });
        runs.push_back(std::move(run));
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first enabled" : "enabled again");
        for (const auto& r : runs) {
            r->ticksNs.clear();
            r->sinceEnabled.start();
            r->timer->setEnabled(true);
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::all_of(runs.begin(), runs.end(), [](const auto& r) { return !r->timer->isEnabled(); }); },
            20000));
        for (const auto& r : runs) {
            ASSERT_EQ(r->ticksNs.size(), std::size_t{TicksPerRun});
            for (std::size_t k = 0; k < r->ticksNs.size(); ++k) {
                const qint64 due = static_cast<qint64>(k + 1) * std::chrono::nanoseconds(r->interval).count();
                EXPECT_GE(r->ticksNs[k], due) << "tick " << k + 1 << " of a " << r->interval.count() << " ms timer is "
                                              << (due - r->ticksNs[k]) / 1000 << " us early";
            }
        }
    }
}

TEST(QtIntervalTimer, enablingAnEnabledTimerLeavesItsCountdownRunning)
{
    // Enabled again every 10 ms, a 150 ms timer still ticks; QTimer::start() would restart it each time.
    QObject owner;
    bool ticked = false;
    QtIntervalTimer timer(owner, "t", 150ms, [&] { ticked = true; });
    timer.setEnabled(true);
    QElapsedTimer waited;
    waited.start();
    while (!ticked && waited.elapsed() < 5000) {
        timer.setEnabled(true);
        QTest::qWait(10);
    }
    EXPECT_TRUE(ticked);
}

TEST(QtIntervalTimer, aTimerDisabledByATickDueAtTheSameTimeDeliversNothing)
{
    QObject owner;
    int ticksA = 0;
    int ticksB = 0;
    std::unique_ptr<IntervalTimer> a;
    std::unique_ptr<IntervalTimer> b;
    a = QtIntervalTimer::factory()(owner, "a", 20ms, [&] {
        ++ticksA;
        b->setEnabled(false);
    });
    b = QtIntervalTimer::factory()(owner, "b", 20ms, [&] {
        ++ticksB;
        a->setEnabled(false);
    });
    a->setEnabled(true);
    b->setEnabled(true);
    // Both fall due while the thread is busy, as during a long Encrypt press.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticksA + ticksB > 0; }, 5000));
    QTest::qWait(80);
    EXPECT_TRUE((ticksA == 0) != (ticksB == 0)) << "a: " << ticksA << ", b: " << ticksB;
}

TEST(QtIntervalTimer, aTickAlreadyQueuedWhenDisabledIsNotDelivered)
{
    QObject owner;
    int ticks = 0;
    QtIntervalTimer timer(owner, "t", 1000ms, [&] { ++ticks; });
    timer.setEnabled(true);
    auto* qtimer = owner.findChild<QTimer*>("t");
    ASSERT_NE(qtimer, nullptr);
    // The timer event an event dispatcher would have queued for the running timer.
    QCoreApplication::postEvent(qtimer, new QTimerEvent(qtimer->timerId()));
    timer.setEnabled(false);
    QCoreApplication::processEvents();
    QTest::qWait(20);
    EXPECT_EQ(ticks, 0);
}

TEST(QtIntervalTimer, outlivingItsOwnerIsHarmless)
{
    auto owner = std::make_unique<QObject>();
    QtIntervalTimer timer(*owner, "t", 10ms, [] {});
    timer.setEnabled(true);
    owner.reset(); // deletes the QTimer
    timer.setEnabled(false);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isEnabled());
}

} // namespace
} // namespace zentrax
