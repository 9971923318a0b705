// SPDX-License-Identifier: MIT
// Test access to the engine's private operations and members.
#pragma once

#include "cipher/aes.h"
#include "cipher/engine.h"

namespace zentrax {

// Passes calls straight through to an AES object held by reference, so tests can run single word,
// byte and field operations and look at the tables, round counts and key schedules behind
// whole-message calls. The accessors for tables and schedules return const references, so what a
// test reads is the engine's present state and changes with the next key. Apart from gkey, which
// expands a new key into the object, the probe only offers const methods. The AES object must
// outlive the probe.
class AESProbe
{
public:
    using Word = AES::Word;

    explicit AESProbe(AES& aes) : m_aes(aes) {}

    Word ShiftLeftWord(Word x, std::int16_t n) const { return m_aes.ShiftLeftWord(x, n); }
    Word ShiftRightWord(Word x, std::int16_t n) const { return m_aes.ShiftRightWord(x, n); }
    Byte ShiftLeftByte(Byte b, Byte n) const { return m_aes.ShiftLeftByte(b, n); }
    Byte ShiftRightByte(Byte b, Byte n) const { return m_aes.ShiftRightByte(b, n); }
    Word RotateWordLeft(Word x, std::int16_t n) const { return m_aes.RotateWordLeft(x, n); }
    Byte RotateByteLeft(Byte b, Byte n) const { return m_aes.RotateByteLeft(b, n); }
    Word PackBytes(std::span<const Byte> a) const { return m_aes.PackBytes(a); }
    Word PackBytesAt(std::span<const Byte> a, std::int32_t k) const { return m_aes.PackBytesAt(a, k); }
    void UnpackWord(Word w, std::span<Byte> a) const { m_aes.UnpackWord(w, a); }
    void UnpackWordAt(Word w, std::span<Byte> a, std::int32_t k) const { m_aes.UnpackWordAt(w, a, k); }
    Byte xtime(Byte a) const { return m_aes.xtime(a); }
    Byte GFMultiply(Byte x, Byte y) const { return m_aes.GFMultiply(x, y); }
    Word SubWord(Word w) const { return m_aes.SubWord(w); }
    Word ColumnDotProduct(Word x, Word y) const { return m_aes.ColumnDotProduct(x, y); }
    Word InvMixColumnWord(Word x) const { return m_aes.InvMixColumnWord(x); }
    // gkey on the path given, whichever path is active.
    void gkey(engine::Path path, std::int32_t nb, std::int32_t nk, const ByteArray& key)
    {
        // Expands on the named path without switching the active one, so a test can build a
        // reference schedule with the tables while another path stays in use.
        m_aes.gkey(path, nb, nk, key);
    }
    void EncryptBlocks(const Byte* in, Byte* out, std::size_t count) const
    {
        // count is in blocks of 32 bytes, not in bytes. The path is looked up on each call, so a
        // switch made after the probe was built still takes effect, and in and out may be the same
        // buffer.
        m_aes.transformBlocks<true>(engine::activePath(), in, out, count);
    }
    void DecryptBlocks(const Byte* in, Byte* out, std::size_t count) const
    {
        // The false argument selects decryption. A key must have been expanded first, as no key is
        // passed here.
        m_aes.transformBlocks<false>(engine::activePath(), in, out, count);
    }

    const auto& ShiftMasks() const { return m_aes.ShiftMasks; }
    const auto& ShiftPowers() const { return m_aes.ShiftPowers; }
    const auto& ByteShiftMasks() const { return m_aes.ByteShiftMasks; }
    const auto& ByteShiftPowers() const { return m_aes.ByteShiftPowers; }
    const auto& InvMixCoefficients() const { return m_aes.InvMixCoefficients; }
    const auto& SBox() const { return m_aes.SBox; }
    const auto& InvSBox() const { return m_aes.InvSBox; }
    const auto& PowTable() const { return m_aes.PowTable; }
    const auto& LogTable() const { return m_aes.LogTable; }
    const auto& EncTable() const { return m_aes.EncTable; }
    const auto& DecTable() const { return m_aes.DecTable; }
    const auto& RoundConstants() const { return m_aes.RoundConstants; }
    std::int32_t Nk() const { return m_aes.Nk; }
    // Stays 0 until a key is expanded, which lets a test prove that a call stopped before the key
    // work.
    std::int32_t Nb() const { return m_aes.Nb; }
    std::int32_t Nr() const { return m_aes.Nr; }
    const auto& EncShiftIndex() const { return m_aes.EncShiftIndex; }
    const auto& DecShiftIndex() const { return m_aes.DecShiftIndex; }
    const auto& EncKeySchedule() const { return m_aes.EncKeySchedule; }
    const auto& DecKeySchedule() const { return m_aes.DecKeySchedule; }

private:
    AES& m_aes;
};

} // namespace zentrax
