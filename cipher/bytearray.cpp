// SPDX-License-Identifier: MIT
#include "cipher/bytearray.h"

#include "cipher/wipe.h"

#include <algorithm>
#include <utility>

namespace zentrax {

// Keeps a heap buffer together with its length and a flag that tells an array of zero bytes from
// one without bounds. The factories build through this constructor, a copy goes through copyOf,
// and copy assignment ends in move assignment. Move assignment and the destructor both hand the
// old buffer to release(), which alone decides on the wipe.
ByteArray::ByteArray(std::unique_ptr<Byte[]> bytes, std::size_t size) noexcept
    : m_bytes(std::move(bytes)), m_size(size), m_hasBounds(true)
{
}

ByteArray ByteArray::zeroed(std::size_t size)
{
    return {size > 0 ? std::make_unique<Byte[]>(size) : nullptr, size};
}

ByteArray ByteArray::uninitialised(std::size_t size)
{
    // new Byte[size] without () leaves the bytes uninitialised, as make_unique_for_overwrite does; that
    // call is missing from the WebAssembly toolchain's standard library.
    return {size > 0 ? std::unique_ptr<Byte[]>(new Byte[size]) : nullptr, size};
}

ByteArray ByteArray::copyOf(std::span<const Byte> bytes)
{
    ByteArray array = uninitialised(bytes.size());
    std::copy(bytes.begin(), bytes.end(), array.data());
    return array;
}

ByteArray::ByteArray(const ByteArray& other)
{
    // An unset source must skip copyOf, which would give the copy bounds even over zero bytes.
    if (other.m_hasBounds) {
        *this = copyOf(other.bytes());
    }
}

ByteArray& ByteArray::operator=(const ByteArray& other)
{
    if (this != &other) {
        // Copying first means that a failed allocation throws while this array still holds its old
        // bytes.
        ByteArray copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ByteArray::ByteArray(ByteArray&& other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_size(std::exchange(other.m_size, 0)),
      m_hasBounds(std::exchange(other.m_hasBounds, false)), m_wipeOnRelease(std::exchange(other.m_wipeOnRelease, true))
{
}

ByteArray& ByteArray::operator=(ByteArray&& other) noexcept
{
    if (this != &other) {
        // Must come before the moves: assigning m_bytes would free the old buffer unwiped.
        release();
        m_bytes = std::move(other.m_bytes);
        m_size = std::exchange(other.m_size, 0);
        m_hasBounds = std::exchange(other.m_hasBounds, false);
        m_wipeOnRelease = std::exchange(other.m_wipeOnRelease, true);
    }
    return *this;
}

ByteArray::~ByteArray()
{
    release();
}

void ByteArray::release() noexcept
{
    if (m_wipeOnRelease) {
        secureWipe(m_bytes.get(), m_size);
    }
    m_bytes.reset();
    m_size = 0;
    m_hasBounds = false;
    m_wipeOnRelease = true;
}

bool operator==(const ByteArray& a, const ByteArray& b) noexcept
{
    // zeroed(0) and an unset array both have size 0, so comparing bytes alone would call them
    // equal.
    if (a.m_hasBounds != b.m_hasBounds) {
        return false;
    }
    const std::span<const Byte> x = a.bytes();
    const std::span<const Byte> y = b.bytes();
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

} // namespace zentrax
