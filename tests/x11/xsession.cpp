// SPDX-License-Identifier: MIT
#include "tests/x11/xsession.h"

#include <QApplication>

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zentrax::testing {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto StartTimeout = 10s;

// Starts program with arguments, its output discarded and keepFd (if not -1) left open in it; the child
// is killed if this process dies first, so no server outlives a crashed test. -1 when fork fails.
int spawn(const std::vector<std::string>& command, int keepFd, const std::string& display)
{
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (keepFd >= 0) {
        fcntl(keepFd, F_SETFD, 0);
    }
    if (!display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
    }
    std::vector<char*> argv;
    for (const std::string& a : command) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Whether child has ended; reaps it and forgets its process id (-1) if so.
bool ended(int& child)
{
    if (child <= 0 || waitpid(child, nullptr, WNOHANG) == child) {
        child = -1;
        return true;
    }
    return false;
}

void end(int& child) noexcept
{
    if (ended(child)) {
        return;
    }
    kill(child, SIGTERM);
    const auto deadline = Clock::now() + 3s;
    while (!ended(child)) {
        if (Clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            child = -1;
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

// Reads the first line a starting child writes to fd (without its line break), giving up after a few
// seconds or when the child ends first; empty then.
std::string readLine(int fd, int& child)
{
    std::string line;
    const auto deadline = Clock::now() + StartTimeout;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            line.append(buffer, static_cast<std::size_t>(n));
            if (const std::size_t end = line.find('\n'); end != std::string::npos) {
                return line.substr(0, end);
            }
        } else if (ended(child)) {
            break;
        }
    }
    return {};
}

// Starts command, which writes one line to the descriptor named by its last argument once it is
// ready, and gives that line; empty when it did not come.
std::string startAndReadLine(std::vector<std::string> command, int& child, const std::string& display)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return {};
    }
    command.back() += std::to_string(pipeFds[1]);
    child = spawn(command, pipeFds[1], display);
    close(pipeFds[1]);
    std::string line = child > 0 ? readLine(pipeFds[0], child) : std::string();
    close(pipeFds[0]);
    return line;
}

// Whether a window manager has announced itself on the display's first screen (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRunning(const std::string& display)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owner(connection, &xcb_disconnect);
    if (xcb_connection_has_error(connection) != 0) {
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    constexpr std::string_view Name = "_NET_SUPPORTING_WM_CHECK";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, Name.size(), Name.data()), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return false;
    }
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    return property && xcb_get_property_value_length(property.get()) == 4;
}

} // namespace

std::unique_ptr<XSession> XSession::start(std::string& whyNot)
{
    auto started = std::make_unique<XSession>();
    XSession& session = *started;
    // Xvfb writes the display number it picked once it accepts connections.
    const std::string number =
        startAndReadLine({"Xvfb", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset", "-displayfd", ""},
                         session.m_server, {});
    if (number.empty()) {
        whyNot = "Xvfb did not start (is the xvfb package installed?)";
        return nullptr;
    }
    session.m_display = ":" + number;
    session.m_windowManager = spawn({"openbox", "--sm-disable"}, -1, session.m_display);
    const auto deadline = Clock::now() + StartTimeout;
    while (!windowManagerRunning(session.m_display)) {
        if (ended(session.m_windowManager) || Clock::now() > deadline) {
            whyNot = "openbox did not start on Xvfb (is the openbox package installed?)";
            return nullptr;
        }
        std::this_thread::sleep_for(20ms);
    }
    return started;
}

XSession::~XSession()
{
    end(m_windowManager);
    end(m_server);
}

std::unique_ptr<SessionBus> SessionBus::start(const std::string& display, std::string& whyNot)
{
    auto started = std::make_unique<SessionBus>();
    started->m_address =
        startAndReadLine({"dbus-daemon", "--session", "--nofork", "--print-address="}, started->m_daemon, display);
    if (started->m_address.empty()) {
        whyNot = "dbus-daemon did not start (is the dbus-daemon package installed?)";
        return nullptr;
    }
    return started;
}

SessionBus::~SessionBus()
{
    // The accessibility bus and registry it started end with it, once their connection to it closes.
    end(m_daemon);
}

TestSession& testSession()
{
    static TestSession session;
    static bool started = false;
    if (started) {
        return session;
    }
    started = true;
    session.x = XSession::start(session.whyNot);
    if (!session.x) {
        return session;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(session.x->display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("QT_SCALE_FACTOR");
    static int argc = 1;
    static char name[] = "zentrax_x11_tests";
    static char* argv[] = {name, nullptr};
    session.app = std::make_unique<QApplication>(argc, argv);
    return session;
}

void endTestSession()
{
    TestSession& session = testSession();
    session.app.reset();
    session.x.reset();
}

} // namespace zentrax::testing
