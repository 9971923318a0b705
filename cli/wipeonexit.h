// Wipes the characters of a string the program owns when a scope ends, on every road out of it:
// passwords, and the texts that held plaintext.
#pragma once

#include "wipe.h"

#include <cstddef>

namespace zentrax::cli {

// Works with QByteArray, QString and the standard strings: anything with data() and size(). The
// string must not share its buffer (data() of a shared Qt string would wipe a fresh copy).
template <typename String> class WipeOnExit
{
public:
    explicit WipeOnExit(String& string) noexcept : m_string(string) {}
    ~WipeOnExit() { wipeNow(m_string); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

    static void wipeNow(String& string) noexcept
    {
        if (string.size() > 0) {
            secureWipe(string.data(), static_cast<std::size_t>(string.size()) * sizeof(*string.data()));
        }
    }

private:
    String& m_string;
};

} // namespace zentrax::cli
