// Wiping of secrets: key bytes, key schedules and buffers that held plaintext or password bytes are
// overwritten with zeros before their memory is given back, by a wipe the optimiser cannot drop.
#pragma once

#include <cstddef>

namespace zentrax {

// Sets size bytes at data to zero. The write is kept even when the memory is never read again.
void secureWipe(void* data, std::size_t size) noexcept;

// Wipes an object's bytes when the scope ends, on every road out of it.
template <typename T> class ScopedWipe
{
public:
    explicit ScopedWipe(T& object) noexcept : m_object(object) {}
    ~ScopedWipe() { secureWipe(&m_object, sizeof(T)); }
    ScopedWipe(const ScopedWipe&) = delete;
    ScopedWipe& operator=(const ScopedWipe&) = delete;

private:
    T& m_object;
};

} // namespace zentrax
