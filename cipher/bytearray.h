// SPDX-License-Identifier: MIT
// The engine's byte array: a zero-based sequence of bytes that is either unset (no bounds at all) or
// has bounds 0 to n - 1, where n may be 0. The engine returns an unset array on every failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace zentrax {

using Byte = std::uint8_t;

class ByteArray
{
public:
    // An unset array: it has no bounds, and hasBounds() is false.
    ByteArray() noexcept = default;

    // An array with bounds 0 to size - 1, every byte zero. size 0 gives bounds without any byte.
    // Throws std::bad_alloc when the memory cannot be had.
    [[nodiscard]] static ByteArray zeroed(std::size_t size);

    // An array with bounds 0 to size - 1 whose bytes are undefined until written, for a buffer its
    // maker fills completely before anything reads it. Throws std::bad_alloc like zeroed.
    [[nodiscard]] static ByteArray uninitialised(std::size_t size);

    // An array holding a copy of bytes (bounds without any byte when bytes is empty).
    [[nodiscard]] static ByteArray copyOf(std::span<const Byte> bytes);

    ByteArray(const ByteArray& other);
    ByteArray& operator=(const ByteArray& other);
    // Moving leaves the source unset.
    ByteArray(ByteArray&& other) noexcept;
    ByteArray& operator=(ByteArray&& other) noexcept;
    // The bytes are wiped before their memory is released: arrays carry plaintext and passwords.
    ~ByteArray();

    // Marks the array as holding ciphertext only, nothing secret: its bytes are then released without
    // the wipe. A copy of it is wiped again; whoever writes a secret into a marked array must not.
    void markCiphertextOnly() noexcept { m_wipeOnRelease = false; }
    // True unless markCiphertextOnly() was called on this array (or on the one it was moved from).
    [[nodiscard]] bool wipedOnRelease() const noexcept { return m_wipeOnRelease; }

    [[nodiscard]] bool hasBounds() const noexcept { return m_hasBounds; }
    // Number of bytes; 0 for an unset array and for bounds without any byte.
    [[nodiscard]] std::size_t size() const noexcept { return m_size; }

    [[nodiscard]] Byte* data() noexcept { return m_bytes.get(); }
    [[nodiscard]] const Byte* data() const noexcept { return m_bytes.get(); }
    [[nodiscard]] std::span<Byte> bytes() noexcept { return {m_bytes.get(), m_size}; }
    [[nodiscard]] std::span<const Byte> bytes() const noexcept { return {m_bytes.get(), m_size}; }

    // Unchecked element access; index must be below size().
    Byte& operator[](std::size_t index) noexcept { return m_bytes[index]; }
    Byte operator[](std::size_t index) const noexcept { return m_bytes[index]; }

    // Equal when both are unset, or both have bounds and the same bytes.
    friend bool operator==(const ByteArray& a, const ByteArray& b) noexcept;

private:
    // An array with bounds 0 to size - 1 over bytes, which holds size bytes (or nothing when size is 0).
    ByteArray(std::unique_ptr<Byte[]> bytes, std::size_t size) noexcept;
    void release() noexcept;

    std::unique_ptr<Byte[]> m_bytes;
    std::size_t m_size = 0;
    bool m_hasBounds = false;
    bool m_wipeOnRelease = true;
};

} // namespace zentrax
