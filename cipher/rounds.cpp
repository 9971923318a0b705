// SPDX-License-Identifier: MIT
// The block transforms of the AES object: the table-driven rounds for every block length, and for
// 256-bit blocks the choice of the path that runs them.
#include "cipher/aes.h"

#include "cipher/rijndael256.h"
#include "cipher/runtimeerror.h"
#include "cipher/wipe.h"
#include "cipher/wordlayout.h"

#include <bit>
#include <cstring>
#include <utility>

namespace zentrax {

using wordlayout::lane;
using wordlayout::loadWord;
using wordlayout::sourceColumn;
using wordlayout::storeWord;

// Implementation notes. One pass per round computes every output column from four lookups in the
// round table, the rotations placing each lookup's column of the mixing matrix at its row, and one
// round-key word; the final round substitutes without mixing. The checks at the top prove every
// index below in range (lanes index 256-entry tables, source columns stay below Nb, the key position
// below Nb * (Nr + 1) <= 120), so the loops carry no bounds tests of their own.
template <bool Forward> void AES::transformBlock(engine::Path path, ByteArray& buff) const
{
    if (Nb < 0 || Nb > 8 || Nr < 0 || (Nr + 1) * Nb > 120) {
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    }
    if (buff.size() < 4 * static_cast<std::size_t>(Nb)) {
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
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

void AES::EncryptBlocks(std::span<Byte> blocks) const
{
    if (blocks.size() % 32 != 0) {
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    }
    transformBlocks<true>(engine::activePath(), blocks.data(), blocks.data(), blocks.size() / 32);
}

void AES::DecryptBlocks(std::span<Byte> blocks) const
{
    if (blocks.size() % 32 != 0) {
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    }
    transformBlocks<false>(engine::activePath(), blocks.data(), blocks.data(), blocks.size() / 32);
}

// The framing and the engine's start-up check run whole runs of blocks on a path of their choice.
template void AES::transformBlocks<true>(engine::Path path, const Byte* in, Byte* out, std::size_t count) const;
template void AES::transformBlocks<false>(engine::Path path, const Byte* in, Byte* out, std::size_t count) const;

} // namespace zentrax
