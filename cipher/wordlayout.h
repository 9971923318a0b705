// SPDX-License-Identifier: MIT
// How the engine lays out its state: the byte order of words in a block or key buffer, a word's lanes,
// and which column each row of a block comes from when the rows shift. Internal to the engine: the key
// schedule, the rounds and the framing share it.
#pragma once

#include "cipher/aes.h"

#include <cstddef>

namespace zentrax::wordlayout {

// The block and key buffers are little-endian: byte 4j + r is lane r of Word j.
inline AES::Word loadWord(const Byte* p) noexcept
{
    return AES::Word{p[0]} | AES::Word{p[1]} << 8 | AES::Word{p[2]} << 16 | AES::Word{p[3]} << 24;
}

inline void storeWord(Byte* p, AES::Word w) noexcept
{
    p[0] = static_cast<Byte>(w);
    p[1] = static_cast<Byte>(w >> 8);
    p[2] = static_cast<Byte>(w >> 16);
    p[3] = static_cast<Byte>(w >> 24);
}

constexpr Byte lane(AES::Word w, int r) noexcept
{
    return static_cast<Byte>(w >> (8 * r));
}

// The column whose row r (1 to 3) moves into column j when a round shifts the rows of an nb-column
// state: rows 1, 2 and 3 shift by 1, 2 and 3 columns, or by 1, 3 and 4 from 8 columns on; the
// forward round takes row r from column j + Cr, the inverse round from column j - Cr.
constexpr std::size_t sourceColumn(bool forward, std::size_t nb, std::size_t j, std::size_t r) noexcept
{
    const std::size_t offset = r == 1 ? 1 : (nb >= 8 ? r + 1 : r);
    return forward ? (j + offset) % nb : (nb + j - offset) % nb;
}

} // namespace zentrax::wordlayout
