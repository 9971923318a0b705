// SPDX-License-Identifier: MIT
// Wiping of secrets: key bytes, key schedules and the strings and buffers that held plaintext or password
// characters are overwritten with zeros before their memory is given back, by a wipe the optimiser cannot
// drop. This header is the program's one owner of that rule; the engine, the codec, the window and the
// command-line tool all wipe through it.
#pragma once

#include <cstddef>
#include <type_traits>

namespace zentrax {

// Sets size bytes at data to zero. The write is kept even when the memory is never read again.
void secureWipe(void* data, std::size_t size) noexcept;

// A string that holds its characters in one block it owns: QByteArray, QString, the standard strings.
// The characters themselves must be plain values, so zero bytes are a valid character.
template <typename Text>
concept WipeableText = requires(Text& text)
{
    text.data();
    text.size();
}
&&std::is_trivially_copyable_v<std::remove_pointer_t<decltype(std::declval<Text&>().data())>>;

// Sets text's characters to zero now, keeping its length. text must not share its buffer with another
// string: data() of a shared Qt string first makes a private copy, and the copy is what would be wiped.
template <WipeableText Text> void wipeText(Text& text) noexcept
{
    if (text.size() > 0) {
        secureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(*text.data()));
    }
}

// Wipes an object's bytes when the scope ends, on every road out of it. Only for trivially copyable
// types: the bytes of any other type (a string, a vector) are its bookkeeping, so zeroing them would break
// the object and leave the secret where it lives, on the heap. Wipe a string with ScopedTextWipe.
template <typename T>
requires std::is_trivially_copyable_v<T>
class ScopedWipe
{
public:
    explicit ScopedWipe(T& object) noexcept : m_object(object) {}
    ~ScopedWipe() { secureWipe(&m_object, sizeof(T)); }
    ScopedWipe(const ScopedWipe&) = delete;
    ScopedWipe& operator=(const ScopedWipe&) = delete;

private:
    T& m_object;
};

// Wipes a string's characters when the scope ends, on every road out of it. The characters are the ones
// the string holds at that moment, so it may be assigned or grown meanwhile; what an assignment or a
// reallocation gives back is not wiped, so reserve or wipe with wipeText first where that matters.
template <WipeableText Text> class ScopedTextWipe
{
public:
    explicit ScopedTextWipe(Text& text) noexcept : m_text(text) {}
    ~ScopedTextWipe() { wipeText(m_text); }
    ScopedTextWipe(const ScopedTextWipe&) = delete;
    ScopedTextWipe& operator=(const ScopedTextWipe&) = delete;

private:
    Text& m_text;
};

} // namespace zentrax
