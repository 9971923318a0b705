// SPDX-License-Identifier: MIT
#include "webcodec.h"

#include "modaes.h"
#include "wipe.h"

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

namespace {

// The one result the script reads between a press and its release. The module serves one press at a
// time (its worker runs the presses one after another), so one slot is enough.
std::u16string& result() noexcept
{
    static std::u16string text;
    return text;
}

// Notes that the codec asked for its message: the script shows the box, with the page's own dialog.
class NotingBox final : public zentrax::modAES::MessageBox
{
public:
    void information(std::u16string_view, std::u16string_view) noexcept override { m_shown = true; }
    [[nodiscard]] bool shown() const noexcept { return m_shown; }

private:
    bool m_shown = false;
};

ZentraxOutcome keep(std::u16string text) noexcept
{
    zentrax_release_result();
    result() = std::move(text); // a move: no copy of the characters is left behind unwiped
    return result().empty() ? ZentraxNothing : ZentraxText;
}

} // namespace

extern "C" {

char16_t* zentrax_buffer(std::size_t units) noexcept
{
    return static_cast<char16_t*>(std::malloc(units > 0 ? units * sizeof(char16_t) : 1));
}

void zentrax_release_buffer(char16_t* buffer, std::size_t units) noexcept
{
    if (buffer != nullptr) {
        zentrax::secureWipe(buffer, units * sizeof(char16_t));
        std::free(buffer);
    }
}

ZentraxOutcome zentrax_encrypt(const char16_t* text, std::size_t textUnits, const char16_t* password,
                               std::size_t passwordUnits) noexcept
{
    return keep(zentrax::modAES::EncryptToHex({text, textUnits}, {password, passwordUnits}));
}

ZentraxOutcome zentrax_decrypt(const char16_t* text, std::size_t textUnits, const char16_t* password,
                               std::size_t passwordUnits) noexcept
{
    NotingBox box;
    const ZentraxOutcome outcome = keep(zentrax::modAES::DecryptFromHex({text, textUnits}, {password, passwordUnits},
                                                                        box, zentrax::ciphertext::Spaces::Around));
    return box.shown() ? ZentraxInvalidPassword : outcome;
}

const char16_t* zentrax_result() noexcept
{
    return result().data();
}

std::size_t zentrax_result_units() noexcept
{
    return result().size();
}

void zentrax_release_result() noexcept
{
    zentrax::wipeText(result());
    result().clear();
    result().shrink_to_fit();
}
}
