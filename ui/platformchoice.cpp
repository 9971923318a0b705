// SPDX-License-Identifier: MIT
#include "ui/platformchoice.h"

#include <QtGlobal>

namespace zentrax {

namespace {

std::optional<QByteArray> variable(const char* name)
{
    // qgetenv returns an empty array for an unset variable and an empty one alike; this test keeps
    // them apart, because platformFor counts even an empty WAYLAND_DISPLAY as set.
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qgetenv(name);
}

bool nonEmpty(const std::optional<QByteArray>& value)
{
    return value && !value->isEmpty();
}

} // namespace

std::optional<QByteArray> platformFor(const SessionEnvironment& environment)
{
    if (nonEmpty(environment.qtQpaPlatform)) {
        return std::nullopt;
    }
    // An unset XDG_SESSION_TYPE compares unequal to the string, so it needs no check of its own.
    const bool wayland = environment.waylandDisplay.has_value() || environment.xdgSessionType == "wayland";
    if (wayland && nonEmpty(environment.display)) {
        return QByteArrayLiteral("xcb;wayland");
    }
    return std::nullopt;
}

SessionEnvironment currentSessionEnvironment()
{
    // Filled by position: the order must match SessionEnvironment's members, which share one type,
    // so a swap would still compile.
    return {variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"),
            variable("XDG_SESSION_TYPE")};
}

void choosePlatform()
{
    if (const std::optional<QByteArray> platform = platformFor(currentSessionEnvironment())) {
        qputenv("QT_QPA_PLATFORM", *platform);
    }
}

} // namespace zentrax
