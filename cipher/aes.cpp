// SPDX-License-Identifier: MIT
// The AES object's life and its word and field operations. The other jobs of the class have files of
// their own: the field tables (fieldtables.cpp), the key schedule (keyschedule.cpp), the block
// transforms and the choice of path for them (rounds.cpp), the framing of messages (framing.cpp).
#include "cipher/aes.h"

#include "cipher/runtimeerror.h"
#include "cipher/wipe.h"

#include <array>

namespace zentrax {

AES::AES()
{
    for (std::size_t i = 0; i < ShiftMasks.size(); ++i) {
        ShiftMasks[i] = static_cast<std::int32_t>((std::uint32_t{2} << i) - 1);
        ShiftPowers[i] = static_cast<std::int32_t>(std::uint32_t{1} << i);
    }
    for (std::size_t i = 0; i < ByteShiftMasks.size(); ++i) {
        ByteShiftMasks[i] = static_cast<Byte>((2U << i) - 1);
        ByteShiftPowers[i] = static_cast<Byte>(1U << i);
    }
    InvMixCoefficients = {0x0B, 0x0D, 0x09, 0x0E};
}

AES::~AES()
{
    secureWipe(EncKeySchedule.data(), sizeof(EncKeySchedule));
    secureWipe(DecKeySchedule.data(), sizeof(DecKeySchedule));
}

// Native shifts give the logical shifts of the bit pattern; the count checks keep the errors.

AES::Word AES::ShiftLeftWord(Word x, std::int16_t n) const
{
    if (n == 0) {
        return x;
    }
    if (n < 0 || n > 31) {
        throw RuntimeError(ErrorNumber::Overflow);
    }
    return x << n;
}

AES::Word AES::ShiftRightWord(Word x, std::int16_t n) const
{
    if (n == 0) {
        return x;
    }
    if (n < 0 || n > 31) {
        throw RuntimeError(ErrorNumber::Overflow);
    }
    return x >> n;
}

Byte AES::ShiftLeftByte(Byte b, Byte n) const
{
    if (n > 7) {
        throw RuntimeError(ErrorNumber::Overflow);
    }
    return static_cast<Byte>(b << n);
}

Byte AES::ShiftRightByte(Byte b, Byte n) const
{
    if (n > 7) {
        throw RuntimeError(ErrorNumber::Overflow);
    }
    return static_cast<Byte>(b >> n);
}

// Count 0 fails on purpose: the right shift by 32 is out of range.
AES::Word AES::RotateWordLeft(Word x, std::int16_t n) const
{
    const Word left = ShiftLeftWord(x, n);
    return left | ShiftRightWord(x, static_cast<std::int16_t>(32 - n));
}

Byte AES::RotateByteLeft(Byte b, Byte n) const
{
    const Byte left = ShiftLeftByte(b, n);
    return static_cast<Byte>(left | ShiftRightByte(b, static_cast<Byte>(8 - n)));
}

AES::Word AES::PackBytes(std::span<const Byte> a) const
{
    return PackBytesAt(a, 0);
}

AES::Word AES::PackBytesAt(std::span<const Byte> a, std::int32_t k) const
{
    Word w = 0;
    for (std::int16_t i = 0; i < 4; ++i) {
        const std::int64_t index = std::int64_t{k} + i;
        if (index < 0 || index >= static_cast<std::int64_t>(a.size())) {
            throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
        }
        w |= ShiftLeftWord(a[static_cast<std::size_t>(index)], static_cast<std::int16_t>(8 * i));
    }
    return w;
}

void AES::UnpackWord(Word w, std::span<Byte> a) const
{
    UnpackWordAt(w, a, 0);
}

void AES::UnpackWordAt(Word w, std::span<Byte> a, std::int32_t k) const
{
    for (std::int16_t i = 0; i < 4; ++i) {
        const std::int64_t index = std::int64_t{k} + i;
        if (index < 0 || index >= static_cast<std::int64_t>(a.size())) {
            throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
        }
        a[static_cast<std::size_t>(index)] =
            static_cast<Byte>(ShiftRightWord(w, static_cast<std::int16_t>(8 * i)) & static_cast<Word>(ShiftMasks[7]));
    }
}

Byte AES::xtime(Byte a) const
{
    return static_cast<Byte>(ShiftLeftByte(a, 1) ^ ((a & 0x80) != 0 ? 0x1B : 0));
}

Byte AES::GFMultiply(Byte x, Byte y) const
{
    if (x == 0 || y == 0) {
        return 0;
    }
    return PowTable[(LogTable[x] + LogTable[y]) % 255];
}

AES::Word AES::SubWord(Word w) const
{
    std::array<Byte, 4> bytes{};
    UnpackWord(w, bytes);
    for (Byte& b : bytes) {
        b = SBox[b];
    }
    return PackBytes(bytes);
}

AES::Word AES::ColumnDotProduct(Word x, Word y) const
{
    std::array<Byte, 4> xs{};
    std::array<Byte, 4> ys{};
    UnpackWord(x, xs);
    UnpackWord(y, ys);
    Byte sum = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        sum ^= GFMultiply(xs[i], ys[i]);
    }
    return sum;
}

// Row r of the result is the dot product of the column with row r of the InvMixColumns matrix;
// rotating the coefficient word right by one lane steps from row 3 down to row 0.
AES::Word AES::InvMixColumnWord(Word x) const
{
    std::array<Byte, 4> result{};
    Word m = PackBytes(InvMixCoefficients);
    for (std::size_t row = 4; row-- > 0;) {
        result[row] = static_cast<Byte>(ColumnDotProduct(m, x));
        m = RotateWordLeft(m, 24);
    }
    return PackBytes(result);
}
} // namespace zentrax
