// SPDX-License-Identifier: MIT
// A private X server with a window manager for the tests that need a real one: Xvfb on a display
// number it picks itself (so that test programs run in parallel never share one) and openbox on it;
// and, for a test that needs one, a D-Bus session bus of its own.
#pragma once

#include <memory>
#include <string>

class QApplication;

namespace zentrax::testing {

class XSession
{
public:
    // Starts Xvfb and openbox and waits, at most a few seconds each, until the server answers and the
    // window manager has taken over the screen. On failure nothing is left running, the result is null
    // and whyNot says why.
    [[nodiscard]] static std::unique_ptr<XSession> start(std::string& whyNot);

    XSession() = default;
    ~XSession(); // ends openbox and Xvfb
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // ":N", for DISPLAY.
    [[nodiscard]] const std::string& display() const noexcept { return m_display; }

private:
    int m_server = -1;
    int m_windowManager = -1;
    std::string m_display;
};

// A D-Bus session bus of its own, as a desktop session has one: where assistive technology finds the
// accessibility bus (started on demand, by the bus, from at-spi2-core).
class SessionBus
{
public:
    // Starts dbus-daemon for the X display and waits, at most a few seconds, for its address. On
    // failure nothing is left running, the result is null and whyNot says why.
    [[nodiscard]] static std::unique_ptr<SessionBus> start(const std::string& display, std::string& whyNot);

    SessionBus() = default;
    ~SessionBus(); // ends the bus
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // For DBUS_SESSION_BUS_ADDRESS.
    [[nodiscard]] const std::string& address() const noexcept { return m_address; }

private:
    int m_daemon = -1;
    std::string m_address;
};

// The X session of this test program with a QApplication on it (platform xcb), started by the first
// call, that is by the first test that needs it: listing the tests starts nothing. app is null when
// the session could not start, and whyNot says why. endTestSession() ends it, at the end of main.
struct TestSession
{
    std::unique_ptr<XSession> x;
    std::unique_ptr<QApplication> app;
    std::string whyNot;
};
TestSession& testSession();
void endTestSession();

} // namespace zentrax::testing
