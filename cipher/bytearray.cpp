// SPDX-License-Identifier: MIT
#include "bytearray.h"

#include "wipe.h"

#include <algorithm>
#include <utility>

namespace zentrax {

ByteArray ByteArray::zeroed(std::size_t size)
{
    ByteArray array;
    if (size > 0) {
        array.m_bytes = std::make_unique<Byte[]>(size);
    }
    array.m_size = size;
    array.m_hasBounds = true;
    return array;
}

ByteArray ByteArray::uninitialised(std::size_t size)
{
    ByteArray array;
    if (size > 0) {
        array.m_bytes = std::make_unique_for_overwrite<Byte[]>(size);
    }
    array.m_size = size;
    array.m_hasBounds = true;
    return array;
}

ByteArray ByteArray::copyOf(std::span<const Byte> bytes)
{
    ByteArray array;
    if (!bytes.empty()) {
        array.m_bytes = std::make_unique_for_overwrite<Byte[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), array.m_bytes.get());
    }
    array.m_size = bytes.size();
    array.m_hasBounds = true;
    return array;
}

ByteArray::ByteArray(const ByteArray& other)
{
    if (other.m_hasBounds) {
        *this = copyOf(other.bytes());
    }
}

ByteArray& ByteArray::operator=(const ByteArray& other)
{
    if (this != &other) {
        ByteArray copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ByteArray::ByteArray(ByteArray&& other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_size(std::exchange(other.m_size, 0)),
      m_hasBounds(std::exchange(other.m_hasBounds, false))
{
}

ByteArray& ByteArray::operator=(ByteArray&& other) noexcept
{
    if (this != &other) {
        release();
        m_bytes = std::move(other.m_bytes);
        m_size = std::exchange(other.m_size, 0);
        m_hasBounds = std::exchange(other.m_hasBounds, false);
    }
    return *this;
}

ByteArray::~ByteArray()
{
    release();
}

void ByteArray::release() noexcept
{
    secureWipe(m_bytes.get(), m_size);
    m_bytes.reset();
    m_size = 0;
    m_hasBounds = false;
}

bool operator==(const ByteArray& a, const ByteArray& b) noexcept
{
    if (a.m_hasBounds != b.m_hasBounds) {
        return false;
    }
    return std::ranges::equal(a.bytes(), b.bytes());
}

} // namespace zentrax
