// SPDX-License-Identifier: MIT
// The busy mouse pointer for the length of a press that may take noticeable time.
#pragma once

namespace zentrax {

// Shows the application's busy pointer from construction until release() or the end of the scope,
// whichever comes first.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Gives the normal pointer back now; later calls and the destructor do nothing more.
    void release() noexcept;

private:
    bool m_active = true;
};

} // namespace zentrax
