// SPDX-License-Identifier: MIT
// The choice of Qt's platform plugin, one row a session: X11 through XWayland wherever a Wayland session
// has it and the user chose nothing, Qt's own choice everywhere else.
#include "ui/platformchoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace zentrax {
namespace {

struct PlatformCase
{
    std::string name;
    SessionEnvironment environment;
    std::optional<QByteArray> platform;
};

void PrintTo(const PlatformCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlatformChoice : public ::testing::TestWithParam<PlatformCase>
{
};

TEST_P(PlatformChoice, asksForX11OnlyOnAWaylandSessionWithXWaylandAndNoChoiceMade)
{
    const PlatformCase& c = GetParam();
    EXPECT_EQ(platformFor(c.environment), c.platform);
}

const std::optional<QByteArray> Unset;
const QByteArray X11First = "xcb;wayland";

// Fields: QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Sessions, PlatformChoice, ::testing::Values(
    PlatformCase{"waylandWithXWayland", {Unset, ":0", "wayland-0", "wayland"}, X11First},
    PlatformCase{"waylandDisplayAlone", {Unset, ":0", "wayland-0", Unset}, X11First},
    PlatformCase{"waylandSessionTypeAlone", {Unset, ":1", Unset, "wayland"}, X11First},
    PlatformCase{"emptyChoiceIsNoChoice", {"", ":0", "wayland-0", "wayland"}, X11First},
    PlatformCase{"userChoseWayland", {"wayland", ":0", "wayland-0", "wayland"}, Unset},
    PlatformCase{"userChoseOffscreen", {"offscreen", ":0", "wayland-0", "wayland"}, Unset},
    PlatformCase{"userChoseXcb", {"xcb", ":0", "wayland-0", "wayland"}, Unset},
    PlatformCase{"waylandWithoutXWayland", {Unset, Unset, "wayland-0", "wayland"}, Unset},
    PlatformCase{"waylandWithEmptyDisplay", {Unset, "", "wayland-0", "wayland"}, Unset},
    PlatformCase{"x11Session", {Unset, ":0", Unset, "x11"}, Unset},
    PlatformCase{"x11WithoutSessionType", {Unset, ":0", Unset, Unset}, Unset},
    PlatformCase{"noDisplayAtAll", {Unset, Unset, Unset, Unset}, Unset},
    PlatformCase{"ttySession", {Unset, Unset, Unset, "tty"}, Unset}),
    [](const ::testing::TestParamInfo<PlatformCase>& info) { return info.param.name; });
// clang-format on

// The rule applied to the process itself: the variable is written, and a second look sees the choice
// made and keeps it.
TEST(ChoosePlatform, writesTheChoiceIntoTheEnvironmentOnce)
{
    const SessionEnvironment saved = currentSessionEnvironment();
    auto restore = [](const char* name, const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    };
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("DISPLAY", ":7");
    qputenv("WAYLAND_DISPLAY", "wayland-7");
    choosePlatform();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), X11First);
    EXPECT_EQ(platformFor(currentSessionEnvironment()), Unset);

    qputenv("QT_QPA_PLATFORM", "wayland");
    choosePlatform();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "wayland");

    restore("QT_QPA_PLATFORM", saved.qtQpaPlatform);
    restore("DISPLAY", saved.display);
    restore("WAYLAND_DISPLAY", saved.waylandDisplay);
}

} // namespace
} // namespace zentrax
