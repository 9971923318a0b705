// SPDX-License-Identifier: MIT
// The codec as the browser edition's script calls it: plain C functions over memory of the WebAssembly
// module, since a script can pass only numbers. The script copies a text's UTF-16 code units into a
// buffer it asks for here, calls encrypt or decrypt, reads the result's code units, and releases it all;
// every buffer is wiped with the engine's wipe before its memory goes back to the allocator.
#pragma once

#include <cstddef>

extern "C" {

// How a press ended, as zentrax_decrypt reports it. zentrax_encrypt gives Text or Nothing.
enum ZentraxOutcome : int
{
    ZentraxText = 0,            // the result holds the new text of the text box
    ZentraxNothing = 1,         // nothing to show: the text box keeps its text and no message is shown
    ZentraxInvalidPassword = 2, // the digits were read but gave no message: the invalid-password box
};

// A buffer of units UTF-16 code units for the script to fill; null when memory runs out. Give it back
// with zentrax_release_buffer.
char16_t* zentrax_buffer(std::size_t units) noexcept;
// Wipes the units code units at buffer and frees them; buffer may be null.
void zentrax_release_buffer(char16_t* buffer, std::size_t units) noexcept;

// Encrypts the text under the password into the result: capital hexadecimal digits. Nothing when either
// is empty, the text is too long to frame, or memory runs out.
ZentraxOutcome zentrax_encrypt(const char16_t* text, std::size_t textUnits, const char16_t* password,
                               std::size_t passwordUnits) noexcept;
// Decrypts the ciphertext text under the password into the result, with white space around the digits
// ignored. Nothing when either is empty or the text is not pairs of hexadecimal digits; InvalidPassword
// when the digits gave no message (a wrong password, a byte count that is not a multiple of 32).
ZentraxOutcome zentrax_decrypt(const char16_t* text, std::size_t textUnits, const char16_t* password,
                               std::size_t passwordUnits) noexcept;

// The last result's code units and their count; empty after zentrax_release_result.
const char16_t* zentrax_result() noexcept;
std::size_t zentrax_result_units() noexcept;
// Wipes the last result and gives its memory back.
void zentrax_release_result() noexcept;
}
