// SPDX-License-Identifier: MIT
#include "tests/support/mock/recordingmessagebox.h"

namespace zentrax::testing {

// Records each box before running the test's hook, so the hook sees the updated count and texts;
// one differing box leaves the flag false for good.
void RecordingMessageBox::information(std::u16string_view shownPrompt, std::u16string_view shownTitle) noexcept
{
    ++shown;
    prompt = shownPrompt;
    title = shownTitle;
    m_onlyInvalidPassword = m_onlyInvalidPassword && shownPrompt == modAES::InvalidPasswordPrompt &&
                            shownTitle == modAES::InvalidPasswordTitle;
    if (whileShown) {
        whileShown();
    }
}

} // namespace zentrax::testing
