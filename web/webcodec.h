// SPDX-License-Identifier: MIT
// The codec as the browser edition's script calls it: plain C functions over memory of the WebAssembly
// module, since a script can pass only numbers. The script copies a text into a buffer it asks for here,
// calls encrypt or decrypt, reads the result, and releases it all; every buffer is wiped with the
// engine's wipe before its memory goes back to the allocator. Ciphertext text follows the codec's rules
// (ciphertext.h), with white space allowed around the digits, as the window reads it.
#pragma once

#include <cstddef>

extern "C" {

// How a press ended.
enum ZentraxOutcome : int
{
    ZentraxText = 0,            // the result holds the new text of the text box
    ZentraxNothing = 1,         // nothing to show: the text box keeps its text and no message is shown
    ZentraxInvalidPassword = 2, // the digits were read but gave no message: the invalid-password box
};

// A buffer of size bytes for the script to fill; null when memory runs out. Give it back with
// zentrax_release_buffer.
void* zentrax_buffer(std::size_t size) noexcept;
// Wipes the size bytes at buffer and frees them; buffer may be null.
void zentrax_release_buffer(void* buffer, std::size_t size) noexcept;

// Encrypts the text (textUnits UTF-16 code units) under the password (passwordUnits code units). Text:
// the result is the capital hexadecimal digits, one byte each (ASCII). Nothing when the text is too long
// to frame or memory runs out.
ZentraxOutcome zentrax_encrypt(const char16_t* text, std::size_t textUnits, const char16_t* password,
                               std::size_t passwordUnits) noexcept;

// Decrypts the ciphertext text, given as textBytes bytes of UTF-8, under the password. Text: the result
// is the message's UTF-16 code units. Nothing for a text that is not ciphertext text; InvalidPassword
// where the window shows the invalid-password box (ciphertext::isInvalidPassword). Ciphertext text is
// ASCII, so its bytes are its characters; a text that is not ASCII has the outcome of its code units.
ZentraxOutcome zentrax_decrypt(const char* text, std::size_t textBytes, const char16_t* password,
                               std::size_t passwordUnits) noexcept;

// The last result and its size in bytes; empty after zentrax_release_result.
const void* zentrax_result() noexcept;
std::size_t zentrax_result_size() noexcept;
// Whether the last decrypted message is well-formed UTF-16, every surrogate in a pair, so that a
// decoder that replaces unpaired surrogates would give back every code unit as it is.
bool zentrax_result_is_well_formed() noexcept;
// Wipes the last result and gives its memory back.
void zentrax_release_result() noexcept;
}
