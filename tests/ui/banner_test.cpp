// SPDX-License-Identifier: MIT
// The credits banner: its timelines in simulated time, the order of ticks that fall due together, the
// state table walked from every state with every event, and one run on Qt's precise timers.
#include "tests/support/codecvectors.h"
#include "tests/support/testdata.h"
#include "tests/ui/windowfixture.h"
#include "ui/frmmain.h"
#include "ui/plaintextbox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zentrax::testing {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// A time span during which the banner was shown, in milliseconds after the first press.
struct Shown
{
    long from;
    long to;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "[" << s.from << " ms, " << s.to << " ms)";
}

struct Timeline
{
    std::vector<Shown> shown;
    long allTimersOffAt = -1; // the last moment all three timers went off
};

class BannerTest : public WindowTest
{
protected:
    [[nodiscard]] bool timersOff() const
    {
        return !clock.isEnabled("Timer1") && !clock.isEnabled("Timer2") && !clock.isEnabled("Timer3");
    }

    // Presses About at each of the given times and runs the clock to until, noting when the banner
    // shows and hides and when the timers all stop.
    Timeline run(const std::vector<long>& presses, long until)
    {
        Timeline timeline;
        long shownSince = -1;
        clock.onTick = [&](Ms at, const QString&) {
            if (bannerShown() && shownSince < 0) {
                shownSince = static_cast<long>(at.count());
            } else if (!bannerShown() && shownSince >= 0) {
                timeline.shown.push_back({shownSince, static_cast<long>(at.count())});
                shownSince = -1;
            }
            if (timersOff()) {
                timeline.allTimersOffAt = static_cast<long>(at.count());
            }
        };
        for (const long at : presses) {
            clock.advance(Ms(at) - clock.now());
            click("Command2");
            EXPECT_TRUE(clock.isEnabled("Timer1")) << "a press at " << at << " ms";
        }
        clock.advance(Ms(until) - clock.now());
        clock.onTick = nullptr;
        EXPECT_EQ(shownSince, -1) << "the banner is still shown at the end";
        EXPECT_TRUE(timersOff()) << "a timer still runs at the end";
        return timeline;
    }
};

struct TimelineCase
{
    const char* name;
    std::vector<long> presses; // milliseconds
    QStringList tieOrder;      // empty: the timer started earlier first
    std::vector<Shown> shown;
    long endsAt;
};

void PrintTo(const TimelineCase& c, std::ostream* os)
{
    *os << c.name;
}

class BannerTimeline : public BannerTest, public ::testing::WithParamInterface<TimelineCase>
{
};

TEST_P(BannerTimeline, showsTheBannerAndStopsAsTheTimelineSays)
{
    const TimelineCase& c = GetParam();
    clock.setTieOrder(c.tieOrder);
    const Timeline timeline = run(c.presses, 20000);
    EXPECT_EQ(timeline.shown, c.shown);
    EXPECT_EQ(timeline.allTimersOffAt, c.endsAt);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Presses, BannerTimeline, ::testing::Values(
    TimelineCase{"onePress", {0}, {}, {{500, 4000}}, 7500},
    TimelineCase{"pressesWithinTheFirstFourSecondsChangeNothing", {0, 200, 499, 500, 1000, 2750, 3999}, {},
                 {{500, 4000}}, 7500},
    TimelineCase{"secondPressAtFiveSecondsShowsItFrom5500To7500", {0, 5000}, {}, {{500, 4000}, {5500, 7500}}, 7500},
    TimelineCase{"secondPressAt4500ShowsIt2500Ms", {0, 4500}, {}, {{500, 4000}, {5000, 7500}}, 7500},
    TimelineCase{"secondPressAt6900ShowsIt100Ms", {0, 6900}, {}, {{500, 4000}, {7400, 7500}}, 7500},
    TimelineCase{"secondPressAt7200ShowsNothing", {0, 7200}, {}, {{500, 4000}}, 7500},
    TimelineCase{"pressAtEightSecondsStartsAFullSequence", {0, 8000}, {}, {{500, 4000}, {8500, 12000}}, 15500},
    // Timer3's first tick delivered before Timer2's second (state G): the banner stays up until Timer2,
    // started afresh by Timer1, ticks again, and the sequence still ends.
    TimelineCase{"timer3BeforeTimer2AfterASecondPress", {0, 5000}, {"Timer3", "Timer1", "Timer2"},
                 {{500, 4000}, {5500, 11000}}, 14500}),
    [](const ::testing::TestParamInfo<TimelineCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(BannerTest, oneTimelineWhicheverOfTheTicksDueTogetherComesFirst)
{
    // At 4.0 s Timer1's eighth tick and Timer2's first fall due together; at 7.5 s Timer2's second and
    // Timer3's first. Every order of delivery gives the single press's timeline.
    QStringList order{"Timer1", "Timer2", "Timer3"};
    std::sort(order.begin(), order.end());
    do {
        SCOPED_TRACE(order.join(u' ').toStdString());
        window = std::make_unique<frmMain>(WindowServices{&box, clock.factory(), [this] { ++quits; }});
        clock.advance(100s); // a fresh start time for each order
        const long start = static_cast<long>(clock.now().count());
        clock.setTieOrder(order);
        const Timeline timeline = run({start}, start + 20000);
        EXPECT_EQ(timeline.shown, (std::vector<Shown>{{start + 500, start + 4000}}));
        EXPECT_EQ(timeline.allTimersOffAt, start + 7500);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(BannerTest, bannerIsHiddenUntilHalfASecondAfterThePress)
{
    click("Command2");
    clock.advance(499ms);
    EXPECT_FALSE(bannerShown());
    clock.advance(1ms);
    EXPECT_TRUE(bannerShown());
    clock.advance(3499ms);
    EXPECT_TRUE(bannerShown());
    clock.advance(1ms);
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(timersOff());
    clock.advance(3500ms);
    EXPECT_TRUE(timersOff());
}

// The sequence's state: the three timers' enabled states and the banner's shown state.
struct BannerState
{
    bool t1;
    bool t2;
    bool t3;
    bool shown;
    bool operator==(const BannerState&) const = default;
};

void PrintTo(const BannerState& s, std::ostream* os)
{
    *os << "T1=" << s.t1 << " T2=" << s.t2 << " T3=" << s.t3 << (s.shown ? " shown" : " hidden");
}

enum class Event
{
    Press,
    Tick1,
    Tick2,
    Tick3
};

TEST_F(BannerTest, stateTableHoldsFromEveryStateForEveryEvent)
{
    // clang-format off
    // State: T1, T2, T3, banner.
    const std::map<char, BannerState> states{
        {'A', {false, false, false, false}}, // idle, start
        {'B', {true,  false, false, false}}, // waiting
        {'C', {true,  true,  false, true}},  // showing
        {'D', {false, true,  true,  false}}, // closing
        {'E', {true,  true,  true,  false}}, // pressed again while closing
        {'F', {true,  true,  true,  true}},  // showing again
        {'G', {true,  false, false, true}},  // shown, Timer2 stopped
    };
    // The state each event leads to; '-' where the event's timer is disabled and cannot tick.
    // Columns: press, tick of Timer1, of Timer2, of Timer3.
    const std::map<char, std::string> next{
        {'A', "B---"},
        {'B', "BC--"},
        {'C', "CCD-"},
        {'D', "E-DA"},
        {'E', "EFDB"},
        {'F', "FFDG"},
        {'G', "GC--"},
    };
    // A way to each state from the start.
    const std::map<char, std::vector<Event>> paths{
        {'A', {}},
        {'B', {Event::Press}},
        {'C', {Event::Press, Event::Tick1}},
        {'D', {Event::Press, Event::Tick1, Event::Tick2}},
        {'E', {Event::Press, Event::Tick1, Event::Tick2, Event::Press}},
        {'F', {Event::Press, Event::Tick1, Event::Tick2, Event::Press, Event::Tick1}},
        {'G', {Event::Press, Event::Tick1, Event::Tick2, Event::Press, Event::Tick1, Event::Tick3}},
    };
    // clang-format on
    const auto state = [this] {
        return BannerState{clock.isEnabled("Timer1"), clock.isEnabled("Timer2"), clock.isEnabled("Timer3"),
                           bannerShown()};
    };
    const auto apply = [this](Event e) {
        switch (e) {
        case Event::Press:
            click("Command2");
            return true;
        case Event::Tick1:
            return clock.tick("Timer1");
        case Event::Tick2:
            return clock.tick("Timer2");
        case Event::Tick3:
            return clock.tick("Timer3");
        }
        return false;
    };
    for (const auto& [from, events] : paths) {
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(std::string("from ") + from + ", event " + std::to_string(column));
            window = std::make_unique<frmMain>(WindowServices{&box, clock.factory(), [this] { ++quits; }});
            for (const Event e : events) {
                ASSERT_TRUE(apply(e));
            }
            ASSERT_EQ(state(), states.at(from));
            const char expected = next.at(from)[static_cast<std::size_t>(column)];
            const bool delivered = apply(static_cast<Event>(column));
            if (expected == '-') {
                EXPECT_FALSE(delivered);
                EXPECT_EQ(state(), states.at(from));
            } else {
                EXPECT_TRUE(delivered);
                EXPECT_EQ(state(), states.at(expected));
            }
        }
    }
}

TEST_F(BannerTest, timersHaveTheirIntervalsAndStartDisabled)
{
    EXPECT_EQ(clock.interval("Timer1"), 500ms);
    EXPECT_EQ(clock.interval("Timer2"), 3500ms);
    EXPECT_EQ(clock.interval("Timer3"), 3500ms);
    EXPECT_TRUE(timersOff());
    EXPECT_FALSE(bannerShown());
    clock.advance(60s);
    EXPECT_TRUE(timersOff()) << "a timer started without a press";
    EXPECT_FALSE(bannerShown());
}

TEST_F(BannerTest, exitWhileTheBannerShowsEndsTheProgramAtOnce)
{
    click("Command2");
    clock.advance(1s);
    ASSERT_TRUE(bannerShown());
    click("Command1");
    EXPECT_EQ(quits, 1);
}

TEST_F(BannerTest, encryptDecryptAndMaskWorkTheSameWhileTheBannerShows)
{
    auto* text = child<PlainTextBox>("txtPlain");
    auto* password = child<QLineEdit>("txtPassword");
    QTest::keyClicks(text, "Hello");
    QTest::keyClicks(password, "secret");

    click("Command2");
    clock.advance(1s);
    ASSERT_TRUE(bannerShown());
    const BannerState before{clock.isEnabled("Timer1"), clock.isEnabled("Timer2"), clock.isEnabled("Timer3"), true};

    QTest::mouseClick(child<QCheckBox>("chkHide"), Qt::LeftButton);
    EXPECT_EQ(password->displayText(), "******");
    click("cmdEncrypt");
    EXPECT_EQ(plainText(), u16(helloCiphertext()));
    click("cmdDecrypt");
    EXPECT_EQ(plainText(), u"Hello");

    const BannerState after{clock.isEnabled("Timer1"), clock.isEnabled("Timer2"), clock.isEnabled("Timer3"),
                            bannerShown()};
    EXPECT_EQ(after, before) << "a press touched the banner";
    clock.advance(3s);
    EXPECT_FALSE(bannerShown()) << "the banner's timeline moved";
}

// The real program's timers, at their real intervals: about eight seconds.
TEST(BannerOnQtTimers, runsItsTimelineOnQTimer)
{
    frmMain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* banner = window.findChild<QLabel*>("Image3");
    QTimer* timers[] = {window.findChild<QTimer*>("Timer1"), window.findChild<QTimer*>("Timer2"),
                        window.findChild<QTimer*>("Timer3")};
    for (QTimer* t : timers) {
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->isActive());
        EXPECT_EQ(t->timerType(), Qt::PreciseTimer) << "a coarse timer may tick early";
    }
    EXPECT_EQ(timers[0]->interval(), 500);
    EXPECT_EQ(timers[1]->interval(), 3500);
    EXPECT_EQ(timers[2]->interval(), 3500);

    QElapsedTimer sincePress; // started before the press, so it never reads less than the timers ran
    sincePress.start();
    QTest::mouseClick(window.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    EXPECT_TRUE(banner->isHidden());

    // Were enabling to restart a running countdown (QTimer::start()), each tick of Timer1 would restart
    // Timer2 and the banner would never hide again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banner->isHidden(); }, 5000));
    const qint64 shownAt = sincePress.elapsed();
    // A second press 3.9 s after the first, while the banner shows, changes nothing; after an early tick
    // of Timer2 it would start the sequence again and show the banner a second time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sincePress.elapsed() >= 3900 || banner->isHidden(); }, 5000));
    const bool pressedAgain = !banner->isHidden() && sincePress.elapsed() < 4000;
    if (pressedAgain) {
        QTest::mouseClick(window.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isHidden(); }, 10000));
    const qint64 hiddenAt = sincePress.elapsed();
    bool shownAgain = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shownAgain = shownAgain || !banner->isHidden();
            return std::none_of(std::begin(timers), std::end(timers), [](QTimer* t) { return t->isActive(); });
        },
        10000));
    const qint64 endedAt = sincePress.elapsed();

    // Lower bounds only: no tick comes before its time, but a busy machine may deliver late.
    EXPECT_GE(shownAt, 500);
    EXPECT_GE(hiddenAt, 4000);
    EXPECT_GE(endedAt, 7500);
    EXPECT_FALSE(shownAgain) << (pressedAgain ? "after a second press at 3.9 s" : "with a single press");
}

} // namespace
} // namespace zentrax::testing
