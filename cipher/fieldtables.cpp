// SPDX-License-Identifier: MIT
// The field tables of the AES object: powers and logarithms in GF(2^8), the S-boxes, the round
// constants and the round tables, computed at run time.
#include "cipher/aes.h"

#include "cipher/wordlayout.h"

#include <bit>

namespace zentrax {

using wordlayout::lane;

namespace {

// Each lane of w multiplied by x^4 in GF(2^8): with a lane's high and low four bits h and l, the product
// is l * x^4 + h * x^8, and x^8 = x^4 + x^3 + x + 1 (0x1B) takes h to h ^ 2h ^ 8h ^ 16h, which stays
// within the lane (h < 16).
constexpr AES::Word timesX4(AES::Word w) noexcept
{
    const AES::Word h = (w >> 4) & 0x0F0F0F0F;
    return ((w << 4) & 0xF0F0F0F0) ^ h ^ (h << 1) ^ (h << 3) ^ (h << 4);
}

} // namespace

// Implementation notes. Each table is one pass over its entries, from tables finished before it: the
// powers in four chains of multiplications at once, the logarithms and the inverses scattered from the
// powers, the S-box as the affine map of the inverses, the round tables from the S-boxes by doubling.
// The passes that neither chain nor scatter hold no branch, so the compiler runs them on vector
// registers. Nothing here depends on a key, so nothing needs to be constant-time.
void AES::gentables()
{
    // Multiplying by 3 (x ^ 2x) walks all 255 non-zero elements, four chains at once: lane k of the word
    // holds 3^(4m + k), and each step multiplies every lane by 3^4 = x^4 + 1 (timesX4).
    Word powers = 0;
    for (Byte power = 1, k = 0; k < 4; ++k, power = static_cast<Byte>(power ^ xtime(power))) {
        powers |= Word{power} << (8 * k);
    }
    for (std::size_t i = 0; i < 256; i += 4, powers ^= timesX4(powers)) {
        for (int k = 0; k < 4; ++k) {
            PowTable[i + static_cast<std::size_t>(k)] = lane(powers, k);
        }
    }
    // 3^i and 3^(255 - i) are each other's inverse, so each pass takes the powers at both ends and
    // scatters their logarithms and inverses. PowTable[255] is 1 again, so the first pass sets LogTable[1]
    // to 0 and then to 255; no power is 0, so LogTable[0] keeps its seed. The S-box entry of x is then the
    // affine map (x and its rotations by 1 to 4 bits, and 0x63) of the inverse of x; 0, which has none,
    // is mapped as 0, to 0x63.
    LogTable[0] = 0;
    SBox[0] = 0;
    for (std::size_t i = 0; i < 128; ++i) {
        const Byte low = PowTable[i];
        const Byte high = PowTable[255 - i];
        SBox[low] = high;
        SBox[high] = low;
        LogTable[low] = static_cast<Byte>(i);
        LogTable[high] = static_cast<Byte>(255 - i);
    }
    for (Byte& s : SBox) {
        s = static_cast<Byte>(s ^ std::rotl(s, 1) ^ std::rotl(s, 2) ^ std::rotl(s, 3) ^ std::rotl(s, 4) ^ 0x63);
    }
    for (std::size_t i = 0; i < 256; ++i) {
        InvSBox[SBox[i]] = static_cast<Byte>(i);
    }

    Byte r = 1;
    for (Word& constant : RoundConstants) {
        constant = r;
        r = xtime(r);
    }

    // The columns' products by doubling: 3s = 2s ^ s; 9t = 8t ^ t, 0Bt = 8t ^ 2t ^ t, 0Dt = 8t ^ 4t ^ t,
    // 0Et = 8t ^ 4t ^ 2t.
    for (std::size_t i = 0; i < 256; ++i) {
        const Word s = SBox[i];
        const Word s2 = xtime(SBox[i]);
        EncTable[i] = s2 | s << 8 | s << 16 | (s ^ s2) << 24;
    }
    for (std::size_t i = 0; i < 256; ++i) {
        const Byte t = InvSBox[i];
        const Byte t2 = xtime(t);
        const Byte t4 = xtime(t2);
        const Byte t8 = xtime(t4);
        const Word t9 = t8 ^ t;
        const Word tB = t8 ^ t2 ^ t;
        const Word tD = t8 ^ t4 ^ t;
        const Word tE = t8 ^ t4 ^ t2;
        DecTable[i] = tE | t9 << 8 | tD << 16 | tB << 24;
    }
}
} // namespace zentrax
