// SPDX-License-Identifier: MIT
// The constants of the vector-permute path (rijndael256_vperm.cpp), every one computed here, at compile
// time, from the two field definitions: GF(2^8) modulo x^8 + x^4 + x^3 + x + 1, the cipher's field, and
// GF(2^4) modulo z^4 + z + 1. A byte shuffle looks up sixteen entries by a nibble, so the S-box is built
// from functions of one nibble and XORs alone: the byte is carried into GF(2^8) written as GF(2^4)[t]
// modulo t^2 + t + 1/Scale, inverted there, and carried back, each basis change split into one table
// per nibble. Also the same steps on one byte, with a shuffle's rule for indices, which the tests and the
// assertions below hold to the S-box and its inverse for all 256 bytes. Internal to the engine.
#pragma once

#include "cipher/bytearray.h"

#include <array>
#include <cstddef>

namespace zentrax::rijndael256::vperm {

using Table = std::array<Byte, 16>;

// An index with its top bit set reads as zero in both instruction sets' shuffles (SSSE3's pshufb and
// WebAssembly's swizzle, which reads zero for any index from 16). The inversion uses it as infinity, the
// inverse of zero: added to a nibble it stays an index with the top bit set, and its inverse is zero,
// which is what the rational functions below take at their poles.
inline constexpr Byte Infinity = 0x80;

constexpr Byte multiply(Byte a, Byte b, unsigned modulus, int bits) noexcept
{
    unsigned product = 0;
    for (int i = 0; i < bits; ++i) {
        if ((b >> i & 1) != 0) {
            product ^= static_cast<unsigned>(a) << i;
        }
    }
    for (int i = 2 * bits - 2; i >= bits; --i) {
        if ((product >> i & 1) != 0) {
            product ^= modulus << (i - bits);
        }
    }
    return static_cast<Byte>(product);
}

constexpr Byte multiply256(Byte a, Byte b) noexcept
{
    return multiply(a, b, 0x11B, 8);
}

constexpr Byte multiply16(Byte a, Byte b) noexcept
{
    return multiply(a, b, 0x13, 4);
}

// x^(2^bits - 2): the inverse of x, and zero for zero, by squaring and multiplying.
constexpr Byte inverse(Byte x, int bits) noexcept
{
    const auto times = [bits](Byte a, Byte b) { return bits == 8 ? multiply256(a, b) : multiply16(a, b); };
    Byte power = 1;
    Byte square = x;
    for (unsigned exponent = (1U << bits) - 2; exponent != 0; exponent >>= 1) {
        if ((exponent & 1) != 0) {
            power = times(power, square);
        }
        square = times(square, square);
    }
    return power;
}

// The S-box's affine map without its constant, and the constant.
constexpr Byte affineLinear(Byte b) noexcept
{
    const auto rotate = [b](int n) { return static_cast<Byte>(b << n | b >> (8 - n)); };
    return static_cast<Byte>(b ^ rotate(1) ^ rotate(2) ^ rotate(3) ^ rotate(4));
}

inline constexpr Byte AffineConstant = 0x63;

constexpr std::array<Byte, 256> inverseOf(const std::array<Byte, 256>& map) noexcept
{
    std::array<Byte, 256> inverted{};
    for (std::size_t x = 0; x < 256; ++x) {
        inverted[map[x]] = static_cast<Byte>(x);
    }
    return inverted;
}

inline constexpr std::array<Byte, 256> AffineLinear = [] {
    std::array<Byte, 256> map{};
    for (std::size_t x = 0; x < 256; ++x) {
        map[x] = affineLinear(static_cast<Byte>(x));
    }
    return map;
}();
inline constexpr std::array<Byte, 256> InverseAffineLinear = inverseOf(AffineLinear);

// The trace of GF(2^4) over GF(2): t^2 + t + c is irreducible over GF(2^4) exactly when that of c is 1.
constexpr Byte trace16(Byte c) noexcept
{
    Byte sum = 0;
    for (int i = 0; i < 4; ++i) {
        sum ^= c;
        c = multiply16(c, c);
    }
    return sum;
}

// The scale of the inversion: the smallest element whose inverse has trace 1.
inline constexpr Byte Scale = [] {
    Byte a = 1;
    while (trace16(inverse(a, 4)) != 1) {
        ++a;
    }
    return a;
}();

// An element of the tower field as a byte: i + k t is (i << 4) | k.
constexpr Byte towerMultiply(Byte p, Byte q) noexcept
{
    const Byte i1 = p >> 4;
    const Byte k1 = p & 15;
    const Byte i2 = q >> 4;
    const Byte k2 = q & 15;
    // t^2 = t + 1/Scale.
    const Byte kk = multiply16(k1, k2);
    const Byte i = multiply16(i1, i2) ^ multiply16(kk, inverse(Scale, 4));
    const Byte k = multiply16(i1, k2) ^ multiply16(k1, i2) ^ kk;
    return static_cast<Byte>(i << 4 | k);
}

// The image of x (the cipher field's generator): the first root of x^8 + x^4 + x^3 + x + 1 in the tower
// field. Every root gives an isomorphism; the tables need one.
inline constexpr Byte Root = [] {
    for (unsigned g = 2;; ++g) {
        std::array<Byte, 9> power{};
        power[0] = 0x10;
        for (std::size_t n = 1; n < power.size(); ++n) {
            power[n] = towerMultiply(power[n - 1], static_cast<Byte>(g));
        }
        if ((power[8] ^ power[4] ^ power[3] ^ power[1] ^ power[0]) == 0) {
            return static_cast<Byte>(g);
        }
    }
}();

// The isomorphism from the cipher field to the tower field, linear over GF(2), and back.
inline constexpr std::array<Byte, 256> ToTower = [] {
    std::array<Byte, 8> power{};
    power[0] = 0x10;
    for (std::size_t n = 1; n < power.size(); ++n) {
        power[n] = towerMultiply(power[n - 1], Root);
    }
    std::array<Byte, 256> map{};
    for (std::size_t x = 0; x < 256; ++x) {
        for (std::size_t n = 0; n < 8; ++n) {
            map[x] = static_cast<Byte>(map[x] ^ ((x >> n & 1) != 0 ? power[n] : 0));
        }
    }
    return map;
}();
inline constexpr std::array<Byte, 256> FromTower = inverseOf(ToTower);

// The inversion (see invert below) leaves two nibbles io and jo whose inverses u and v give the inverse
// i' + k' t as k' = u + v and i' = u + (1 + 1/Scale)(u + v). Entry n: the tower element for u = 1/n
// (v = 0) or for v = 1/n (u = 0), so the two lookups' sum is the inverse whole.
constexpr Byte inverseShare(Byte n, bool fromIo) noexcept
{
    const Byte u = fromIo ? inverse(n, 4) : 0;
    const Byte v = fromIo ? 0 : inverse(n, 4);
    const Byte k = u ^ v;
    const Byte i = u ^ multiply16(1 ^ inverse(Scale, 4), k);
    return static_cast<Byte>(i << 4 | k);
}

// One direction's tables: into the tower field split by nibble, and out of it into the plain basis, split
// into the shares of io and jo.
struct DirectionTables
{
    Table inLow;
    Table inHigh;
    Table outIo;
    Table outJo;
};

// Encryption's way in is ToTower, its way out the S-box's affine map less its constant, which the rounds
// add where they need it. Decryption's way in is the inverse affine map, constant and all, then ToTower;
// its way out is the inverse alone.
constexpr DirectionTables directionTables(bool forward) noexcept
{
    const auto in = [forward](unsigned x) {
        const auto byte = static_cast<Byte>(x);
        return ToTower[forward ? byte : InverseAffineLinear[byte]];
    };
    const auto out = [forward](Byte tower) {
        const Byte inverted = FromTower[tower];
        return forward ? AffineLinear[inverted] : inverted;
    };
    DirectionTables tables{};
    for (unsigned n = 0; n < 16; ++n) {
        tables.inLow[n] = static_cast<Byte>(in(n) ^ (forward ? 0 : in(AffineConstant)));
        tables.inHigh[n] = in(n << 4);
        const auto nibble = static_cast<Byte>(n);
        tables.outIo[n] = out(inverseShare(nibble, true));
        tables.outJo[n] = out(inverseShare(nibble, false));
    }
    return tables;
}

// In GF(2^4): entry n is 1/n, or Scale / n, infinity for n = 0.
inline constexpr Table Inverse = [] {
    Table table{};
    for (unsigned n = 0; n < 16; ++n) {
        table[n] = n == 0 ? Infinity : inverse(static_cast<Byte>(n), 4);
    }
    return table;
}();
inline constexpr Table ScaledInverse = [] {
    Table table{};
    for (unsigned n = 0; n < 16; ++n) {
        table[n] = n == 0 ? Infinity : multiply16(Scale, inverse(static_cast<Byte>(n), 4));
    }
    return table;
}();

inline constexpr DirectionTables Forward = directionTables(true);

// Encryption's middle rounds hold the state in the tower field's basis (ToTower of every byte): the
// inversion needs no way in, and MixColumns, made of additions and multiples, is the same there, given the
// multiples from the tables. The round keys are carried into the basis once a call, through Forward's way
// in, the S-box's constant folded into them.
struct TowerTables
{
    Table outIo; // the shares of ToTower of the S-box less its constant (as inverseShare)
    Table outJo;
    Table outIoTimes; // the same times 2
    Table outJoTimes;
};

constexpr TowerTables towerTables() noexcept
{
    const auto out = [](Byte tower, Byte multiple) {
        return ToTower[multiply256(AffineLinear[FromTower[tower]], multiple)];
    };
    TowerTables tables{};
    for (unsigned n = 0; n < 16; ++n) {
        const auto nibble = static_cast<Byte>(n);
        tables.outIo[n] = out(inverseShare(nibble, true), 1);
        tables.outJo[n] = out(inverseShare(nibble, false), 1);
        tables.outIoTimes[n] = out(inverseShare(nibble, true), 2);
        tables.outJoTimes[n] = out(inverseShare(nibble, false), 2);
    }
    return tables;
}

inline constexpr TowerTables Tower = towerTables();
inline constexpr Byte TowerAffineConstant = ToTower[AffineConstant];

// Decryption's middle rounds hold the state as its inversion takes it: every byte x as ToTower of the
// inverse affine map of x (Backward's way in, constant and all). The next state is that map of
// InvMixColumns of the inverse S-box's bytes plus the round key; the map is linear, so it is the sum of the
// map of 0E, 0B, 0D and 09 times each row's byte, each of the four an output table of its own, and the
// round keys go through the way in once a call.
inline constexpr std::array<Byte, 4> InverseMixCoefficients = {0x0E, 0x0B, 0x0D, 0x09};

struct InverseMixTables
{
    std::array<Table, 4> outIo; // entry [c][n]: the share of io of the map of coefficient c times InvSBox
    std::array<Table, 4> outJo;
};

constexpr InverseMixTables inverseMixTables() noexcept
{
    const auto out = [](Byte tower, Byte coefficient) {
        return ToTower[InverseAffineLinear[multiply256(FromTower[tower], coefficient)]];
    };
    InverseMixTables tables{};
    for (std::size_t c = 0; c < 4; ++c) {
        for (unsigned n = 0; n < 16; ++n) {
            const auto nibble = static_cast<Byte>(n);
            tables.outIo[c][n] = out(inverseShare(nibble, true), InverseMixCoefficients[c]);
            tables.outJo[c][n] = out(inverseShare(nibble, false), InverseMixCoefficients[c]);
        }
    }
    return tables;
}

inline constexpr InverseMixTables InverseMix = inverseMixTables();
inline constexpr DirectionTables Backward = directionTables(false);

// A byte shuffle's lookup: zero for an index with the top bit set, else the entry its low nibble names.
// The steps never form an index from 16 to 127, where the two instruction sets' shuffles differ.
constexpr Byte lookup(const Table& table, Byte index) noexcept
{
    return (index & 0x80) != 0 ? 0 : table[index & 15];
}

struct Shares
{
    Byte io;
    Byte jo;
};

// The inversion in the tower field, on the element i + k t as the byte (i << 4) | k, in shuffles and
// XORs alone. With N = Scale * i^2 + Scale * i * k + k^2 (Scale times the element's norm) and j = i + k:
//   1 / (1/i + Scale/k) = i k / (k + Scale i), so io = j + that = N / (k + Scale i),
//   1 / (1/j + Scale/k) = j k / (k + Scale j), so jo = i + that = N / (k + Scale j),
// and 1/io, 1/jo give the inverse's coordinates (inverseShare). The vector code runs these steps.
constexpr Shares invert(Byte tower) noexcept
{
    const Byte k = tower & 15;
    const Byte i = tower >> 4;
    const Byte j = i ^ k;
    const Byte ak = lookup(ScaledInverse, k);
    const auto iak = static_cast<Byte>(lookup(Inverse, i) ^ ak);
    const auto jak = static_cast<Byte>(lookup(Inverse, j) ^ ak);
    return {static_cast<Byte>(lookup(Inverse, iak) ^ j), static_cast<Byte>(lookup(Inverse, jak) ^ i)};
}

// A byte through one direction's way in, the inversion and the way out: the S-box (less its constant,
// given the byte plus the constant) or the inverse S-box.
constexpr Byte substitute(const DirectionTables& tables, Byte x) noexcept
{
    const auto tower = static_cast<Byte>(lookup(tables.inLow, x & 15) ^ lookup(tables.inHigh, x >> 4));
    const Shares shares = invert(tower);
    return static_cast<Byte>(lookup(tables.outIo, shares.io) ^ lookup(tables.outJo, shares.jo));
}

// The tower-basis steps on one byte already in the basis: ToTower of the S-box less its constant, or of
// twice that.
constexpr Byte substituteInTower(Byte tower, bool timesTwo) noexcept
{
    const Shares shares = invert(tower);
    return timesTwo ? static_cast<Byte>(lookup(Tower.outIoTimes, shares.io) ^ lookup(Tower.outJoTimes, shares.jo))
                    : static_cast<Byte>(lookup(Tower.outIo, shares.io) ^ lookup(Tower.outJo, shares.jo));
}

// Decryption's steps on one byte as its middle rounds hold it: the map of coefficient c (InverseMix) times
// the inverse S-box of the byte it stands for.
constexpr Byte inverseTimes(Byte held, std::size_t c) noexcept
{
    const Shares shares = invert(held);
    return static_cast<Byte>(lookup(InverseMix.outIo[c], shares.io) ^ lookup(InverseMix.outJo[c], shares.jo));
}

// A byte into the tower basis through the split by nibble.
constexpr Byte toTower(Byte x) noexcept
{
    return static_cast<Byte>(lookup(Forward.inLow, x & 15) ^ lookup(Forward.inHigh, x >> 4));
}

// Every index the steps form for the byte x is below 16 or has its top bit set.
constexpr bool indicesAgree(const DirectionTables& tables, Byte x) noexcept
{
    const auto tower = static_cast<Byte>(lookup(tables.inLow, x & 15) ^ lookup(tables.inHigh, x >> 4));
    const auto agrees = [](Byte index) { return index < 16 || (index & 0x80) != 0; };
    const Byte k = tower & 15;
    const Byte i = tower >> 4;
    const Byte ak = lookup(ScaledInverse, k);
    const Shares shares = invert(tower);
    return agrees(static_cast<Byte>(lookup(Inverse, i) ^ ak)) &&
           agrees(static_cast<Byte>(lookup(Inverse, i ^ k) ^ ak)) && agrees(shares.io) && agrees(shares.jo);
}

} // namespace zentrax::rijndael256::vperm
