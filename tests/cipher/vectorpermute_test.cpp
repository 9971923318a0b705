// SPDX-License-Identifier: MIT
// The vector-permute path's constants, computed from the field definitions alone: the basis change is a
// field isomorphism, and the steps the vector code runs on each byte give the engine's own S-box and its
// inverse, in every form the rounds take them, for all 256 bytes.
#include "cipher/aes.h"
#include "cipher/vectorpermute.h"
#include "tests/cipher/aesprobe.h"

#include <gtest/gtest.h>

namespace zentrax {
namespace {

namespace vperm = rijndael256::vperm;

TEST(VectorPermuteConstants, carryTheCipherFieldIntoTheTowerFieldAndBack)
{
    // t^2 + t + 1/Scale has no root in GF(2^4), so the tower is a field.
    for (unsigned t = 0; t < 16; ++t) {
        const auto nibble = static_cast<Byte>(t);
        EXPECT_NE(vperm::multiply16(nibble, nibble) ^ nibble, vperm::inverse(vperm::Scale, 4)) << t;
    }
    for (unsigned a = 0; a < 256; ++a) {
        EXPECT_EQ(vperm::FromTower[vperm::ToTower[a]], a);
        for (unsigned b = 0; b < 256; ++b) {
            const auto x = static_cast<Byte>(a);
            const auto y = static_cast<Byte>(b);
            ASSERT_EQ(vperm::ToTower[vperm::multiply256(x, y)],
                      vperm::towerMultiply(vperm::ToTower[x], vperm::ToTower[y]))
                << a << " * " << b;
            ASSERT_EQ(vperm::ToTower[x ^ y], vperm::ToTower[x] ^ vperm::ToTower[y]) << a << " + " << b;
        }
    }
}

// Each table set as the code uses it: the S-box through encryption's way in and out (the key expansion),
// the inverse through decryption's (its last round), encryption's middle rounds in the tower basis (the
// S-box less its constant, once and twice) and decryption's middle rounds (the way in of each InvMixColumns
// multiple of the inverse S-box, from the byte as the way in holds it).
TEST(VectorPermuteConstants, giveTheSBoxAndItsInverseAsEachRoundTakesThemForEveryByte)
{
    AES aes;
    aes.gentables();
    const AESProbe probe(aes);
    for (unsigned x = 0; x < 256; ++x) {
        const auto byte = static_cast<Byte>(x);
        EXPECT_EQ(vperm::substitute(vperm::Forward, byte) ^ vperm::AffineConstant, probe.SBox()[x]) << x;
        EXPECT_EQ(vperm::substitute(vperm::Backward, byte), probe.InvSBox()[x]) << x;
        const Byte less = probe.SBox()[x] ^ vperm::AffineConstant;
        EXPECT_EQ(vperm::toTower(byte), vperm::ToTower[x]) << x;
        EXPECT_EQ(vperm::substituteInTower(vperm::ToTower[x], false), vperm::ToTower[less]) << x;
        EXPECT_EQ(vperm::substituteInTower(vperm::ToTower[x], true), vperm::ToTower[probe.GFMultiply(less, 2)]) << x;
        const auto held = static_cast<Byte>(vperm::lookup(vperm::Backward.inLow, byte & 15) ^
                                            vperm::lookup(vperm::Backward.inHigh, byte >> 4));
        for (std::size_t c = 0; c < 4; ++c) {
            const Byte times = probe.GFMultiply(probe.InvSBox()[x], vperm::InverseMixCoefficients[c]);
            EXPECT_EQ(vperm::inverseTimes(held, c), vperm::ToTower[vperm::InverseAffineLinear[times]])
                << x << ", " << c;
        }
        EXPECT_TRUE(vperm::indicesAgree(vperm::Forward, byte)) << x;
        EXPECT_TRUE(vperm::indicesAgree(vperm::Backward, byte)) << x;
    }
}

} // namespace
} // namespace zentrax
