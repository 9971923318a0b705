// SPDX-License-Identifier: MIT
#include "cli/endingsignals.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace zentrax::cli::endingsignals {

namespace {

constexpr std::size_t NameLimit = 256; // a file name's longest (255 bytes) and its terminating zero

// The file to remove, written only while the signals are held back, read by the handler.
int g_folder = -1;
char g_name[NameLimit] = {};
volatile std::sig_atomic_t g_armed = 0;

Handlers g_handlers;

extern "C" void removeAndEnd(int signalNumber)
{
    removeLeftover();
    // SA_RESETHAND made the default action current again; the signal is held back until the handler
    // returns, and then ends the program.
    raise(signalNumber);
}

} // namespace

sigset_t all() noexcept
{
    static constexpr int Named[] = {
        SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,  SIGUSR1,   SIGSEGV,
        SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGSYS, SIGPROF, SIGVTALRM,
#ifdef SIGPOLL
        SIGPOLL,
#endif
#ifdef SIGIO
        SIGIO, // the same number as SIGPOLL on Linux; a set holds it once
#endif
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
#ifdef SIGEMT
        SIGEMT,
#endif
#ifdef SIGLOST
        SIGLOST,
#endif
    };
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : Named) {
        sigaddset(&set, signalNumber);
    }
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    // Their default action ends the program too. SIGRTMIN is the first one the C library leaves free.
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
        sigaddset(&set, signalNumber);
    }
#endif
    return set;
}

Held::Held(const sigset_t& set) noexcept
{
    sigprocmask(SIG_BLOCK, &set, &m_previous);
}

Held::~Held()
{
    sigprocmask(SIG_SETMASK, &m_previous, nullptr);
}

void Handlers::install(const sigset_t& set, void (*handler)(int), int flags, const sigset_t& mask) noexcept
{
    for (int signalNumber = 1; signalNumber < SignalLimit; ++signalNumber) {
        struct sigaction& previous = m_previous[signalNumber];
        if (m_installed[signalNumber] || sigismember(&set, signalNumber) != 1 ||
            sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action = {};
        action.sa_handler = handler;
        action.sa_flags = flags;
        action.sa_mask = mask;
        m_installed[signalNumber] = sigaction(signalNumber, &action, nullptr) == 0;
    }
}

void Handlers::restore() noexcept
{
    for (int signalNumber = 1; signalNumber < SignalLimit; ++signalNumber) {
        if (m_installed[signalNumber]) {
            sigaction(signalNumber, &m_previous[signalNumber], nullptr);
            m_installed[signalNumber] = false;
        }
    }
}

void removeOnEnd(int folder, const char* name) noexcept
{
    const Held held;
    g_folder = folder;
    std::strncpy(g_name, name, NameLimit - 1);
    g_armed = 1;
    const sigset_t handled = all();
    g_handlers.install(handled, removeAndEnd, SA_RESETHAND, handled);
}

void keepOnEnd() noexcept
{
    const Held held;
    g_armed = 0;
    g_handlers.restore();
}

void removeLeftover() noexcept
{
    if (g_armed != 0) {
        unlinkat(g_folder, g_name, 0);
        g_armed = 0;
    }
}

} // namespace zentrax::cli::endingsignals
