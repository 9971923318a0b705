// SPDX-License-Identifier: MIT
// A private X server with a window manager for the tests that need a real one: Xvfb on a display
// number it picks itself (so that test programs run in parallel never share one) and openbox on it.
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
