// SPDX-License-Identifier: MIT
// The signals that end zentrax-cli and can be caught, and what is undone before one does: the terminal
// prompt gives the terminal back its echo (terminalprompt_posix.cpp), and the file of -o removes the new
// file that has a name beside FILE before it takes FILE's place (outputfile_posix.cpp). POSIX only:
// endingsignals_posix.cpp.
#pragma once

#include <csignal>

namespace zentrax::cli::endingsignals {

// One more than the largest signal number, to size a table by signal (SIGRTMAX is not a constant).
#ifdef NSIG
inline constexpr int SignalLimit = NSIG;
#else
inline constexpr int SignalLimit = 65;
#endif

// Every signal that can be caught and whose default action ends the program: those a user or the
// system sends, the faults and the real-time signals (not the stop signals, nor those whose default is
// to be ignored or to continue).
[[nodiscard]] sigset_t all() noexcept;

// Holds back the signals of set (by default all()) for the lifetime of the object: one that comes
// meanwhile takes effect when the object ends.
class Held
{
public:
    explicit Held(const sigset_t& set = all()) noexcept;
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    sigset_t m_previous{};
};

// Handlers put on signals, with the handling each signal had before, which restore() gives back. A
// signal that was ignored stays ignored, and a signal that has a handler from this object keeps it. Use
// it with the signals concerned held back, so that none finds the table half made.
class Handlers
{
public:
    // Puts handler, with flags and every signal of mask held back while it runs, on each signal of set.
    void install(const sigset_t& set, void (*handler)(int), int flags, const sigset_t& mask) noexcept;
    // Gives each signal that has a handler from install() its handling from before.
    void restore() noexcept;

private:
    struct sigaction m_previous[SignalLimit]
    {
    };
    bool m_installed[SignalLimit]{};
};

// From now until keepOnEnd(), a signal of all() that ends the program first removes name in the folder
// opened as folder (both must stay valid meanwhile; name is copied, at most 255 bytes). One file at a
// time. A signal that was ignored stays ignored; another handler of these signals that ends the program
// (the terminal prompt's) calls removeLeftover() itself.
void removeOnEnd(int folder, const char* name) noexcept;

// Ends what removeOnEnd() began, giving the signals back the handling they had before.
void keepOnEnd() noexcept;

// Removes the file removeOnEnd() named, if any; async-signal-safe, for a handler about to end the program.
void removeLeftover() noexcept;

} // namespace zentrax::cli::endingsignals
