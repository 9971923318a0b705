// SPDX-License-Identifier: MIT
// The framing of whole byte messages: a message behind its length, zero-filled to whole 32-byte blocks,
// each block encrypted on its own; and its reverse, which a wrong password fails.
#include "cipher/aes.h"

#include "cipher/runtimeerror.h"
#include "cipher/wipe.h"
#include "cipher/wordlayout.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zentrax {

using wordlayout::loadWord;
using wordlayout::storeWord;

bool AES::HasBounds(const ByteArray& array) noexcept
{
    return array.hasBounds();
}

std::int32_t AES::paddedLength(std::size_t messageLength)
{
    if (messageLength > MaxMessageLength) {
        throw RuntimeError(ErrorNumber::Overflow);
    }
    // Within the bound the sum and its rounding up stay below 2^31.
    return static_cast<std::int32_t>((messageLength + MessageOffset + 31) / 32 * 32);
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
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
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

} // namespace zentrax
