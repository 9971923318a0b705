// SPDX-License-Identifier: MIT
#include "cipher/aes.h"

#include "cipher/rijndael256.h"
#include "cipher/runtimeerror.h"
#include "cipher/wipe.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace zentrax {

namespace {

[[noreturn]] void fail(ErrorNumber number)
{
    throw RuntimeError(number);
}

// The block and key buffers are little-endian: byte 4j + r is lane r of Word j.
AES::Word loadWord(const Byte* p) noexcept
{
    return AES::Word{p[0]} | AES::Word{p[1]} << 8 | AES::Word{p[2]} << 16 | AES::Word{p[3]} << 24;
}

void storeWord(Byte* p, AES::Word w) noexcept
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

// Each lane of w multiplied by x^4 in GF(2^8): with a lane's high and low four bits h and l, the product
// is l * x^4 + h * x^8, and x^8 = x^4 + x^3 + x + 1 (0x1B) takes h to h ^ 2h ^ 8h ^ 16h, which stays
// within the lane (h < 16).
constexpr AES::Word timesX4(AES::Word w) noexcept
{
    const AES::Word h = (w >> 4) & 0x0F0F0F0F;
    return ((w << 4) & 0xF0F0F0F0) ^ h ^ (h << 1) ^ (h << 3) ^ (h << 4);
}

} // namespace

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
        fail(ErrorNumber::Overflow);
    }
    return x << n;
}

AES::Word AES::ShiftRightWord(Word x, std::int16_t n) const
{
    if (n == 0) {
        return x;
    }
    if (n < 0 || n > 31) {
        fail(ErrorNumber::Overflow);
    }
    return x >> n;
}

Byte AES::ShiftLeftByte(Byte b, Byte n) const
{
    if (n > 7) {
        fail(ErrorNumber::Overflow);
    }
    return static_cast<Byte>(b << n);
}

Byte AES::ShiftRightByte(Byte b, Byte n) const
{
    if (n > 7) {
        fail(ErrorNumber::Overflow);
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
            fail(ErrorNumber::SubscriptOutOfRange);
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
            fail(ErrorNumber::SubscriptOutOfRange);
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

void AES::gkey(std::int32_t nb, std::int32_t nk, const ByteArray& KEY)
{
    gkey(engine::activePath(), nb, nk, KEY);
}

void AES::gkey(engine::Path path, std::int32_t nb, std::int32_t nk, const ByteArray& KEY)
{
    // The member tables hold at most 8 columns, 8 key words and 15 round keys of 8 words.
    if (nb < 4 || nb > 8 || nk < 4 || nk > 8) {
        fail(ErrorNumber::SubscriptOutOfRange);
    }
    Nb = nb;
    Nk = nk;
    Nr = (nb < nk ? nk : nb) + 6;

    for (std::size_t j = 0; j < static_cast<std::size_t>(Nb); ++j) {
        for (std::size_t r = 1; r <= 3; ++r) {
            EncShiftIndex[3 * j + r - 1] = static_cast<Byte>(sourceColumn(true, static_cast<std::size_t>(Nb), j, r));
            DecShiftIndex[3 * j + r - 1] = static_cast<Byte>(sourceColumn(false, static_cast<std::size_t>(Nb), j, r));
        }
    }

    // Gather every key word before touching the schedule, so a short key leaves it as it was.
    std::array<Word, 8> keyWords{};
    ScopedWipe wipeKeyWords(keyWords);
    for (std::int32_t i = 0; i < Nk; ++i) {
        keyWords[static_cast<std::size_t>(i)] = PackBytesAt(KEY.bytes(), 4 * i);
    }
    // A path with AES instructions expands on them, with no table lookup at a key byte; the expansion
    // below is the reference its words are held to.
    if (const rijndael256::KeyExpansionFunction expand = rijndael256::variantOf(path).expandKey) {
        return expand(keyWords.data(), Nb, Nk, RoundConstants.data(), EncKeySchedule.data(), DecKeySchedule.data());
    }

    auto& w = EncKeySchedule;
    const auto n = static_cast<std::size_t>((Nr + 1) * Nb); // at most 8 * 15 = 120 words
    const auto nk8 = static_cast<std::size_t>(Nk);
    std::copy_n(keyWords.begin(), nk8, w.begin());

    // Each group of Nk words starts with the rotated, substituted word and its round constant; long
    // keys substitute word 4 of the group too. The schedule's end is tested before the group's.
    std::size_t k = 0;
    for (std::size_t j = nk8; j < n; j += nk8, ++k) {
        w[j] = w[j - nk8] ^ SubWord(RotateWordLeft(w[j - 1], 24)) ^ RoundConstants[k];
        for (std::size_t i = 1; j + i < n && i < nk8; ++i) {
            if (nk8 > 6 && i == 4) {
                w[j + 4] = w[j + 4 - nk8] ^ SubWord(w[j + 3]);
            } else {
                w[j + i] = w[j + i - 1] ^ w[j + i - nk8];
            }
        }
    }

    // The equivalent inverse cipher: round keys in reverse order, the middle ones through InvMixColumns.
    auto& d = DecKeySchedule;
    const auto nb8 = static_cast<std::size_t>(Nb);
    for (std::size_t i = 0; i < nb8; ++i) {
        d[n - nb8 + i] = w[i];
    }
    for (std::size_t i = nb8; i < n - nb8; i += nb8) {
        for (std::size_t j = 0; j < nb8; ++j) {
            d[n - nb8 - i + j] = InvMixColumnWord(w[i + j]);
        }
    }
    for (std::size_t i = n - nb8; i < n; ++i) {
        d[i - n + nb8] = w[i];
    }
}

// Implementation notes. One pass per round computes every output column from four lookups in the
// round table, the rotations placing each lookup's column of the mixing matrix at its row, and one
// round-key word; the final round substitutes without mixing. The checks at the top prove every
// index below in range (lanes index 256-entry tables, source columns stay below Nb, the key position
// below Nb * (Nr + 1) <= 120), so the loops carry no bounds tests of their own.
template <bool Forward> void AES::transformBlock(engine::Path path, ByteArray& buff) const
{
    if (Nb < 0 || Nb > 8 || Nr < 0 || (Nr + 1) * Nb > 120) {
        fail(ErrorNumber::SubscriptOutOfRange);
    }
    if (buff.size() < 4 * static_cast<std::size_t>(Nb)) {
        fail(ErrorNumber::SubscriptOutOfRange);
    }
    switch (Nb) {
    case 4:
        return transformColumns<Forward, 4>(buff.data());
    case 5:
        return transformColumns<Forward, 5>(buff.data());
    case 6:
        return transformColumns<Forward, 6>(buff.data());
    case 7:
        return transformColumns<Forward, 7>(buff.data());
    case 8:
        return transformBlocks<Forward>(path, buff.data(), buff.data(), 1);
    default:
        return; // no key state yet: Nb is 0 and there is nothing to transform
    }
}

// The column count is a template argument so the compiler unrolls each round completely.
template <bool Forward, std::size_t NB> void AES::transformColumns(Byte* block) const
{
    const auto& keys = Forward ? EncKeySchedule : DecKeySchedule;
    const auto& table = Forward ? EncTable : DecTable;
    const auto& sbox = Forward ? SBox : InvSBox;

    // The source columns of the row shift, the ones gkey writes to the index tables, are constants
    // here: with the state addressed only by constants the compiler keeps it in registers.
    const auto from = [](std::size_t j, std::size_t r) { return sourceColumn(Forward, NB, j, r); };

    std::array<Word, 8> a{};
    std::array<Word, 8> b{};
    Word* state = a.data();
    Word* next = b.data();
    for (std::size_t j = 0; j < NB; ++j) {
        state[j] = loadWord(block + 4 * j) ^ keys[j];
    }
    const Word* key = keys.data() + NB;
    for (std::int32_t round = 1; round < Nr; ++round, key += NB) {
        for (std::size_t j = 0; j < NB; ++j) {
            next[j] = key[j] ^ table[lane(state[j], 0)] ^ std::rotl(table[lane(state[from(j, 1)], 1)], 8) ^
                      std::rotl(table[lane(state[from(j, 2)], 2)], 16) ^
                      std::rotl(table[lane(state[from(j, 3)], 3)], 24);
        }
        std::swap(state, next);
    }
    for (std::size_t j = 0; j < NB; ++j) {
        next[j] = key[j] ^ Word { sbox[lane(state[j], 0)] } ^ Word { sbox[lane(state[from(j, 1)], 1)] } << 8 ^
                  Word { sbox[lane(state[from(j, 2)], 2)] } << 16 ^ Word { sbox[lane(state[from(j, 3)], 3)] } << 24;
    }
    for (std::size_t j = 0; j < NB; ++j) {
        storeWord(block + 4 * j, next[j]);
    }
    secureWipe(a.data(), sizeof(a));
    secureWipe(b.data(), sizeof(b));
}

// The one place a 256-bit block's path is chosen. The processor's AES instructions take the whole run of
// blocks in one call; the tables take one block at a time, in place, since they read a whole block
// before they write it. Other block lengths (Nb 4 to 7, or 0 before any key) go through a 32-byte block
// buffer, as Encrypt and Decrypt would on a buffer of their own.
template <bool Forward> void AES::transformBlocks(engine::Path path, const Byte* in, Byte* out, std::size_t count) const
{
    if (Nb == 8) {
        const rijndael256::Variant& variant = rijndael256::variantOf(path);
        if (const rijndael256::BlocksFunction blocks =
                Forward ? variant.transforms.encrypt : variant.transforms.decrypt) {
            return blocks(Forward ? EncKeySchedule.data() : DecKeySchedule.data(), Nr, in, out, count);
        }
        if (in != out && count > 0) {
            std::memcpy(out, in, 32 * count);
        }
        for (std::size_t offset = 0; offset < 32 * count; offset += 32) {
            transformColumns<Forward, 8>(out + offset);
        }
        return;
    }
    ByteArray blockBuffer = ByteArray::zeroed(32);
    for (std::size_t offset = 0; offset < 32 * count; offset += 32) {
        std::memcpy(blockBuffer.data(), in + offset, 32);
        transformBlock<Forward>(path, blockBuffer);
        std::memcpy(out + offset, blockBuffer.data(), 32);
    }
}

void AES::Encrypt(ByteArray& buff) const
{
    transformBlock<true>(engine::activePathForOneBlock(), buff);
}

void AES::Decrypt(ByteArray& buff) const
{
    transformBlock<false>(engine::activePathForOneBlock(), buff);
}

bool AES::HasBounds(const ByteArray& array) noexcept
{
    return array.hasBounds();
}

std::int32_t AES::paddedLength(std::size_t messageLength)
{
    if (messageLength > MaxMessageLength) {
        fail(ErrorNumber::Overflow);
    }
    // Within the bound the sum and its rounding up stay below 2^31.
    return static_cast<std::int32_t>((messageLength + MessageOffset + 31) / 32 * 32);
}

// The key is the first 32 password bytes, zero-filled when the password is shorter.
void AES::prepareKey(std::span<const Byte> bytPassword)
{
    prepareKey(engine::activePath(), bytPassword);
}

void AES::prepareKey(engine::Path path, std::span<const Byte> bytPassword)
{
    ByteArray keyBytes = ByteArray::zeroed(32);
    std::copy_n(bytPassword.data(), std::min<std::size_t>(bytPassword.size(), 32), keyBytes.data());
    gentables();
    gkey(path, 8, 8, keyBytes);
}

void AES::EncryptBlocks(std::span<Byte> blocks) const
{
    if (blocks.size() % 32 != 0) {
        fail(ErrorNumber::SubscriptOutOfRange);
    }
    transformBlocks<true>(engine::activePath(), blocks.data(), blocks.data(), blocks.size() / 32);
}

void AES::DecryptBlocks(std::span<Byte> blocks) const
{
    if (blocks.size() % 32 != 0) {
        fail(ErrorNumber::SubscriptOutOfRange);
    }
    transformBlocks<false>(engine::activePath(), blocks.data(), blocks.data(), blocks.size() / 32);
}

// Implementation notes: the framed message.
//   offset 0:               message length, signed 32-bit little-endian
//   offset 4:               the message bytes
//   offset 4 + length:      zero fill up to the next multiple of 32 (0 to 31 bytes, never a whole block)
// Each 32-byte block is encrypted on its own under the same key; nothing chains, nothing authenticates.
// The length test on decryption is the only check a ciphertext gets.
void AES::EncryptPiece(std::span<const Byte> bytMessage, std::size_t offset, std::span<Byte> out) const
{
    const auto padded = static_cast<std::size_t>(paddedLength(bytMessage.size()));
    if (bytMessage.empty() || offset % 32 != 0 || out.size() % 32 != 0 || offset > padded ||
        out.size() > padded - offset) {
        fail(ErrorNumber::SubscriptOutOfRange);
    }
    // Blocks 1 to the last before the fill hold message bytes as they stand (framed byte k is message
    // byte k - 4), so they are encrypted straight from the message into out; only the blocks at the two
    // ends, which hold the prefix and the fill, are framed in out first.
    const engine::Path path = engine::activePath();
    const std::size_t end = offset + out.size();
    const std::size_t innerBegin = std::clamp<std::size_t>(32, offset, end);
    const std::size_t innerEnd = std::clamp((MessageOffset + bytMessage.size()) / 32 * 32, innerBegin, end);
    const auto frameAndEncrypt = [&](std::size_t from, std::size_t to) {
        const std::span<Byte> blocks = out.subspan(from - offset, to - from);
        frame(bytMessage, from, blocks);
        transformBlocks<true>(path, blocks.data(), blocks.data(), blocks.size() / 32);
    };
    frameAndEncrypt(offset, innerBegin);
    if (innerEnd > innerBegin) {
        transformBlocks<true>(path, bytMessage.data() + (innerBegin - MessageOffset),
                              out.data() + (innerBegin - offset), (innerEnd - innerBegin) / 32);
    }
    frameAndEncrypt(innerEnd, end);
}

void AES::frame(std::span<const Byte> bytMessage, std::size_t offset, std::span<Byte> out) noexcept
{
    // The piece's bytes of the framed message: framed byte k is message byte k - 4, up to the fill.
    const std::size_t from = std::clamp(MessageOffset, offset, offset + out.size());
    const std::size_t to = std::clamp(MessageOffset + bytMessage.size(), from, offset + out.size());
    std::memset(out.data(), 0, from - offset);
    if (to > from) {
        std::memcpy(out.data() + (from - offset), bytMessage.data() + (from - MessageOffset), to - from);
    }
    std::memset(out.data() + (to - offset), 0, offset + out.size() - to);
    if (offset == 0 && !out.empty()) {
        storeWord(out.data(), static_cast<Word>(bytMessage.size()));
    }
}

std::size_t AES::declaredLength(std::span<const Byte> firstBlock, std::size_t total) noexcept
{
    if (firstBlock.size() < MessageOffset || !isCiphertextLength(total)) {
        return 0;
    }
    // Read as signed: a prefix with its top bit set is negative and so rejected.
    const auto length = static_cast<std::int32_t>(loadWord(firstBlock.data()));
    if (length > static_cast<std::int32_t>(total - MessageOffset) || length < 1) {
        return 0;
    }
    return static_cast<std::size_t>(length);
}

ByteArray AES::EncryptData(const ByteArray& bytMessage, const ByteArray& bytPassword) noexcept
{
    try {
        if (!HasBounds(bytMessage) || !HasBounds(bytPassword)) {
            return {};
        }
        prepareKey(bytPassword.bytes());
        const auto paddedSize = static_cast<std::size_t>(paddedLength(bytMessage.size()));
        ByteArray framed = ByteArray::uninitialised(paddedSize);
        if (bytMessage.size() == 0) {
            return {};
        }
        EncryptPiece(bytMessage.bytes(), 0, framed.bytes());
        // Every block is encrypted now: releasing the array needs no wipe.
        framed.markCiphertextOnly();
        return framed;
    } catch (...) {
        return {};
    }
}

ByteArray AES::DecryptData(const ByteArray& bytIn, const ByteArray& bytPassword) noexcept
{
    try {
        if (!HasBounds(bytIn) || !HasBounds(bytPassword)) {
            return {};
        }
        // The length test comes before any key work; a ciphertext without any byte fails only after it.
        if (bytIn.size() != 0 && !isCiphertextLength(bytIn.size())) {
            return {};
        }
        prepareKey(bytPassword.bytes());
        if (bytIn.size() == 0) {
            return {};
        }
        // The first block says how many of the bytes after its prefix are the message; those are
        // decrypted straight into the result, the blocks after them not at all, so no decrypted framed
        // message is ever held whole. Only the blocks at the two ends pass through a buffer of their own.
        const engine::Path path = engine::activePath();
        std::array<Byte, 32> block{};
        const ScopedWipe wipeBlock(block);
        transformBlocks<false>(path, bytIn.data(), block.data(), 1);
        const std::size_t length = declaredLength(block, bytIn.size());
        if (length == 0) {
            return {};
        }
        ByteArray message = ByteArray::uninitialised(length);
        constexpr std::size_t InFirst = 32 - MessageOffset;
        std::memcpy(message.data(), block.data() + MessageOffset, std::min(length, InFirst));
        if (length > InFirst) {
            const std::size_t wholeBlocks = (length - InFirst) / 32; // blocks 1 to wholeBlocks: message bytes only
            const std::size_t rest = (length - InFirst) % 32;
            transformBlocks<false>(path, bytIn.data() + 32, message.data() + InFirst, wholeBlocks);
            if (rest > 0) {
                transformBlocks<false>(path, bytIn.data() + 32 * (wholeBlocks + 1), block.data(), 1);
                std::memcpy(message.data() + InFirst + 32 * wholeBlocks, block.data(), rest);
            }
        }
        return message;
    } catch (...) {
        return {};
    }
}

bool AES::agreesWithTables(engine::Path path) noexcept
{
    try {
        constexpr std::size_t Blocks = 19;
        ByteArray key = ByteArray::zeroed(32);
        ByteArray plain = ByteArray::zeroed(32 * Blocks);
        for (std::size_t i = 0; i < key.size(); ++i) {
            key[i] = static_cast<Byte>(37 * i + 11);
        }
        for (std::size_t i = 0; i < plain.size(); ++i) {
            plain[i] = static_cast<Byte>(i * i + 5 * i + 3);
        }
        AES tables;
        tables.prepareKey(engine::Path::Table, key.bytes());
        AES aes;
        aes.prepareKey(path, key.bytes());
        if (aes.EncKeySchedule != tables.EncKeySchedule || aes.DecKeySchedule != tables.DecKeySchedule) {
            return false;
        }
        ByteArray expected = ByteArray::zeroed(plain.size());
        tables.transformBlocks<true>(engine::Path::Table, plain.data(), expected.data(), Blocks);
        ByteArray actual = ByteArray::zeroed(plain.size());
        aes.transformBlocks<true>(path, plain.data(), actual.data(), Blocks);
        if (actual != expected) {
            return false;
        }
        aes.transformBlocks<false>(path, actual.data(), actual.data(), Blocks);
        return actual == plain;
    } catch (...) {
        return false;
    }
}

} // namespace zentrax
