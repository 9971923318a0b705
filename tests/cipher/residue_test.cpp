// SPDX-License-Identifier: MIT
// What a message call leaves behind: after EncryptData or DecryptData returns, the stack below its
// caller and the vector registers hold no round key and no value the rounds passed through, on every
// engine path. The test knows the key, so it computes every such 16-byte value of every block.
#include "cipher/aes.h"
#include "cipher/processor.h"
#include "cipher/rijndael256.h"
#include "cipher/wipe.h"
#include "tests/cipher/aesprobe.h"
#include "tests/support/enginepaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace zentrax {
namespace {

using Half = std::array<Byte, 16>;
using State = std::array<Byte, 32>; // byte 4c + r: row r of column c

// How far below the caller's stack pointer the reader looks: far more than any call of the engine goes
// down, sanitizer frames included.
constexpr std::size_t StackDepth = 32 * 1024;

// Zeroes the StackDepth bytes below the caller's frame, so that what the reader finds there afterwards
// was written by the call under test. Not inlined: its array lies where the next call's frames will.
__attribute__((noinline)) void clearStackBelow()
{
    std::array<volatile Byte, StackDepth> area;
    for (volatile Byte& b : area) {
        b = 0;
    }
}

// Copies the StackDepth bytes below its own frame to out, which must not be on the stack. Not inlined
// and not instrumented, with nothing of its own below its frame pointer, so what it copies is what the
// call before it left there.
__attribute__((noinline, no_sanitize("address", "undefined"))) void readStackBelow(Byte* out)
{
    const auto* bottom = static_cast<const volatile Byte*>(__builtin_frame_address(0)) - StackDepth;
    for (std::size_t i = 0; i < StackDepth; ++i) {
        out[i] = bottom[i];
    }
}

// The 128-bit vector registers, written to out: on x86-64 the 16 registers' low 128 bits (all a processor
// without AVX has) to out[0..255], on arm64 the 32 registers to out[0..511].
__attribute__((noinline)) void readNarrowRegisters([[maybe_unused]] Byte* out)
{
#if defined(ZENTRAX_X86_64)
    __asm__ volatile("movdqu %%xmm0, 0(%0)\n\tmovdqu %%xmm1, 16(%0)\n\tmovdqu %%xmm2, 32(%0)\n\t"
                     "movdqu %%xmm3, 48(%0)\n\tmovdqu %%xmm4, 64(%0)\n\tmovdqu %%xmm5, 80(%0)\n\t"
                     "movdqu %%xmm6, 96(%0)\n\tmovdqu %%xmm7, 112(%0)\n\tmovdqu %%xmm8, 128(%0)\n\t"
                     "movdqu %%xmm9, 144(%0)\n\tmovdqu %%xmm10, 160(%0)\n\tmovdqu %%xmm11, 176(%0)\n\t"
                     "movdqu %%xmm12, 192(%0)\n\tmovdqu %%xmm13, 208(%0)\n\tmovdqu %%xmm14, 224(%0)\n\t"
                     "movdqu %%xmm15, 240(%0)"
                     :
                     : "r"(out)
                     : "memory");
#elif defined(ZENTRAX_AARCH64)
    __asm__ volatile("stp q0, q1, [%0, #0]\n\tstp q2, q3, [%0, #32]\n\tstp q4, q5, [%0, #64]\n\t"
                     "stp q6, q7, [%0, #96]\n\tstp q8, q9, [%0, #128]\n\tstp q10, q11, [%0, #160]\n\t"
                     "stp q12, q13, [%0, #192]\n\tstp q14, q15, [%0, #224]\n\tstp q16, q17, [%0, #256]\n\t"
                     "stp q18, q19, [%0, #288]\n\tstp q20, q21, [%0, #320]\n\tstp q22, q23, [%0, #352]\n\t"
                     "stp q24, q25, [%0, #384]\n\tstp q26, q27, [%0, #416]\n\tstp q28, q29, [%0, #448]\n\t"
                     "stp q30, q31, [%0, #480]"
                     :
                     : "r"(out)
                     : "memory");
#endif
}

#if defined(ZENTRAX_X86_64)
// The 16 registers' whole 256 bits, on a processor with AVX, written to out[0..511]: the upper halves
// hold the second block of each pair on the vaes path.
__attribute__((noinline, target("avx"))) void readWideRegisters(Byte* out)
{
    __asm__ volatile("vmovdqu %%ymm0, 0(%0)\n\tvmovdqu %%ymm1, 32(%0)\n\tvmovdqu %%ymm2, 64(%0)\n\t"
                     "vmovdqu %%ymm3, 96(%0)\n\tvmovdqu %%ymm4, 128(%0)\n\tvmovdqu %%ymm5, 160(%0)\n\t"
                     "vmovdqu %%ymm6, 192(%0)\n\tvmovdqu %%ymm7, 224(%0)\n\tvmovdqu %%ymm8, 256(%0)\n\t"
                     "vmovdqu %%ymm9, 288(%0)\n\tvmovdqu %%ymm10, 320(%0)\n\tvmovdqu %%ymm11, 352(%0)\n\t"
                     "vmovdqu %%ymm12, 384(%0)\n\tvmovdqu %%ymm13, 416(%0)\n\tvmovdqu %%ymm14, 448(%0)\n\t"
                     "vmovdqu %%ymm15, 480(%0)"
                     :
                     : "r"(out)
                     : "memory");
}
#endif

// The vector registers as the call before left them, written to out (512 bytes): whole where the
// processor has AVX (wide), else their low halves.
void readVectorRegisters(bool wide, Byte* out)
{
#if defined(ZENTRAX_X86_64)
    if (wide) {
        return readWideRegisters(out);
    }
#endif
    static_cast<void>(wide);
    readNarrowRegisters(out);
}

// The rounds of one 256-bit block from their definition, keeping every 16-byte value a hardware path
// holds on the way: each state half; on x86-64 the halves the byte blend gathers and what the byte
// shuffle makes of them, and the XOR of the two halves; on arm64 the state before each round key is
// added, that and the round key through the table lookup, and the halves after the substitution.
class RoundValues
{
public:
    RoundValues(const AESProbe& probe, bool forward) : m_probe(probe), m_forward(forward) {}

    // The block's final state, after adding every value of the way to secrets.
    State run(const Byte* block, std::set<Half>& secrets) const
    {
        const auto& keys = m_forward ? m_probe.EncKeySchedule() : m_probe.DecKeySchedule();
        State state{};
        std::memcpy(state.data(), block, 32);
        addKey(state, keys.data());
        for (int round = 1; round <= 14; ++round) {
            addHalves(state, secrets);
            addLookups(state, keys.data() + 8 * (round - 1), round > 1, secrets);
            state = shiftRows(state);
            for (Byte& b : state) {
                b = m_forward ? m_probe.SBox()[b] : m_probe.InvSBox()[b];
            }
            addSplit(state, secrets);
            if (round < 14) {
                mixColumns(state);
            }
            addKey(state, keys.data() + 8 * round);
        }
        return state;
    }

private:
    static void addKey(State& state, const AES::Word* key)
    {
        for (std::size_t i = 0; i < 32; ++i) {
            state[i] ^= static_cast<Byte>(key[i / 4] >> (8 * (i % 4)));
        }
    }

    static void addSplit(const State& state, std::set<Half>& secrets)
    {
        Half lo{};
        Half hi{};
        std::memcpy(lo.data(), state.data(), 16);
        std::memcpy(hi.data(), state.data() + 16, 16);
        secrets.insert({lo, hi});
    }

    // state has key added already: the state as it was before (unless that is the block itself, the
    // caller's own bytes, in the first round), and that and the key through the lookup.
    void addLookups(const State& state, const AES::Word* key, bool unkeyedIsSecret, std::set<Half>& secrets) const
    {
        State unkeyed = state;
        addKey(unkeyed, key);
        State keyBytes{};
        addKey(keyBytes, key);
        if (unkeyedIsSecret) {
            addSplit(unkeyed, secrets);
        }
        const auto gather = rijndael256::tableGather(m_forward);
        for (const State* source : {&unkeyed, &keyBytes}) {
            State gathered{};
            for (std::size_t i = 0; i < 32; ++i) {
                gathered[i] = (*source)[gather[i]];
            }
            addSplit(gathered, secrets);
        }
    }

    void addHalves(const State& state, std::set<Half>& secrets) const
    {
        Half lo{};
        Half hi{};
        std::memcpy(lo.data(), state.data(), 16);
        std::memcpy(hi.data(), state.data() + 16, 16);
        const auto mask = rijndael256::halfMask(m_forward);
        const auto shuffle = rijndael256::gatherShuffle(m_forward);
        Half low{};
        Half high{};
        Half both{};
        for (std::size_t i = 0; i < 16; ++i) {
            low[i] = mask[i] != 0 ? lo[i] : hi[i];
            high[i] = mask[i] != 0 ? hi[i] : lo[i];
            both[i] = static_cast<Byte>(lo[i] ^ hi[i]);
        }
        Half lowShuffled{};
        Half highShuffled{};
        for (std::size_t i = 0; i < 16; ++i) {
            lowShuffled[i] = low[shuffle[i]];
            highShuffled[i] = high[shuffle[i]];
        }
        secrets.insert({lo, hi, low, high, both, lowShuffled, highShuffled});
    }

    // Row r moves by 0, 1, 3, 4 columns, left when encrypting and right when decrypting.
    State shiftRows(const State& state) const
    {
        State shifted{};
        for (std::size_t c = 0; c < 8; ++c) {
            for (std::size_t r = 0; r < 4; ++r) {
                const auto offset = static_cast<std::size_t>(rijndael256::Offset[r]);
                const std::size_t from = m_forward ? (c + offset) % 8 : (c + 8 - offset) % 8;
                shifted[4 * c + r] = state[4 * from + r];
            }
        }
        return shifted;
    }

    void mixColumns(State& state) const
    {
        // Row r of a mixed column: the column's bytes times the coefficients rotated by r.
        constexpr std::array<Byte, 4> Forward = {2, 3, 1, 1};
        constexpr std::array<Byte, 4> Inverse = {0x0E, 0x0B, 0x0D, 0x09};
        const auto& coefficients = m_forward ? Forward : Inverse;
        for (std::size_t c = 0; c < 8; ++c) {
            std::array<Byte, 4> column{};
            std::memcpy(column.data(), state.data() + 4 * c, 4);
            for (std::size_t r = 0; r < 4; ++r) {
                Byte sum = 0;
                for (std::size_t k = 0; k < 4; ++k) {
                    sum ^= m_probe.GFMultiply(coefficients[(k + 4 - r) % 4], column[k]);
                }
                state[4 * c + r] = sum;
            }
        }
    }

    const AESProbe& m_probe;
    bool m_forward;
};

// Each round key's two halves, of both schedules.
void addRoundKeys(const AESProbe& probe, std::set<Half>& secrets)
{
    for (const auto* schedule : {&probe.EncKeySchedule(), &probe.DecKeySchedule()}) {
        for (std::size_t half = 0; half < 30; ++half) {
            Half h{};
            std::memcpy(h.data(), schedule->data() + 4 * half, 16);
            secrets.insert(h);
        }
    }
}

// Where in memory any 16-byte window equals a secret, as "offset: the 16 bytes in hex" lines.
std::string windowsFound(const std::vector<Byte>& memory, const std::set<Half>& secrets, std::size_t step)
{
    std::ostringstream found;
    for (std::size_t at = 0; at + 16 <= memory.size(); at += step) {
        Half window{};
        std::memcpy(window.data(), memory.data() + at, 16);
        if (secrets.contains(window)) {
            found << at << ":";
            for (const Byte b : window) {
                found << ' ' << std::hex << int{b} << std::dec;
            }
            found << '\n';
        }
    }
    return found.str();
}

class LeavesNothingBehind : public testing::EachEnginePath
{
protected:
    // A message of 20 blocks once framed: the first and last framed apart, 18 in between, so every
    // group size of the variants runs (eight, two and one blocks).
    static constexpr std::size_t MessageBytes = 20 * 32 - 4;

    void SetUp() override
    {
        testing::EachEnginePath::SetUp();
        std::mt19937 random(20261222);
        for (Byte& b : password.bytes()) {
            b = static_cast<Byte>(random());
        }
        for (Byte& b : message.bytes()) {
            b = static_cast<Byte>(random());
        }
    }

    // Every value the rounds of ciphertext's blocks pass through, both ways, and the round keys; checks
    // on the way that the model of the rounds gives the path's bytes.
    std::set<Half> secretsOf(const ByteArray& ciphertext)
    {
        const AESProbe probe(aes);
        std::set<Half> secrets;
        addRoundKeys(probe, secrets);
        const RoundValues encryption(probe, true);
        const RoundValues decryption(probe, false);
        ByteArray framed = ByteArray::zeroed(ciphertext.size());
        framed[0] = static_cast<Byte>(MessageBytes);
        framed[1] = static_cast<Byte>(MessageBytes >> 8);
        std::memcpy(framed.data() + 4, message.data(), MessageBytes);
        for (std::size_t offset = 0; offset < ciphertext.size(); offset += 32) {
            const State out = encryption.run(framed.data() + offset, secrets);
            EXPECT_EQ(0, std::memcmp(out.data(), ciphertext.data() + offset, 32)) << "block " << offset / 32;
            const State back = decryption.run(ciphertext.data() + offset, secrets);
            EXPECT_EQ(0, std::memcmp(back.data(), framed.data() + offset, 32)) << "block " << offset / 32;
        }
        return secrets;
    }

    AES aes;
    ByteArray password = ByteArray::zeroed(32);
    ByteArray message = ByteArray::zeroed(MessageBytes);
    std::vector<Byte> stack = std::vector<Byte>(StackDepth);
    std::vector<Byte> registers = std::vector<Byte>(512);
    // Read before the call under test: asking afterwards could itself use the registers.
    bool wideRegisters = processor::reported().avx2;
};

TEST_P(LeavesNothingBehind, noRoundKeyOrStateAfterEncryptData)
{
    clearStackBelow();
    clearVectorRegisters(); // what the register reader finds is then the call's (every test uses one key)
    const ByteArray ciphertext = aes.EncryptData(message, password);
    readVectorRegisters(wideRegisters, registers.data());
    readStackBelow(stack.data());

    ASSERT_EQ(ciphertext.size(), MessageBytes + 4);
    const std::set<Half> secrets = secretsOf(ciphertext);
    EXPECT_EQ(windowsFound(stack, secrets, 1), "") << "in the stack below the caller, at these offsets";
    EXPECT_EQ(windowsFound(registers, secrets, 16), "") << "in the vector registers";
}

TEST_P(LeavesNothingBehind, noRoundKeyOrStateAfterDecryptData)
{
    const ByteArray ciphertext = aes.EncryptData(message, password);
    clearStackBelow();
    clearVectorRegisters(); // what the register reader finds is then the call's (every test uses one key)
    const ByteArray decrypted = aes.DecryptData(ciphertext, password);
    readVectorRegisters(wideRegisters, registers.data());
    readStackBelow(stack.data());

    ASSERT_EQ(decrypted, message);
    const std::set<Half> secrets = secretsOf(ciphertext);
    EXPECT_EQ(windowsFound(stack, secrets, 1), "") << "in the stack below the caller, at these offsets";
    EXPECT_EQ(windowsFound(registers, secrets, 16), "") << "in the vector registers";
}

INSTANTIATE_TEST_SUITE_P(Paths, LeavesNothingBehind, ::testing::ValuesIn(engine::AllPaths), testing::pathTestName);

} // namespace
} // namespace zentrax
