// SPDX-License-Identifier: MIT
// Stands in for the window's message box wherever the codec is called without a window: remembers
// how often it was asked to show and what. It allocates nothing, so it also serves where memory runs
// out on purpose.
#pragma once

#include "codec/modaes.h"

#include <functional>
#include <string_view>

namespace zentrax::testing {

class RecordingMessageBox final : public modAES::MessageBox
{
public:
    void information(std::u16string_view prompt, std::u16string_view title) noexcept override;

    // Whether every box shown so far carried the invalid-password prompt and title (true while none has).
    [[nodiscard]] bool onlyInvalidPassword() const noexcept { return m_onlyInvalidPassword; }

    int shown = 0;
    // The last prompt and title shown, as the codec passed them (its own constants, which outlive the box).
    std::u16string_view prompt;
    std::u16string_view title;
    // Runs each time the box shows, for a test that looks at its surroundings at that moment.
    std::function<void()> whileShown;

private:
    bool m_onlyInvalidPassword = true;
};

} // namespace zentrax::testing
