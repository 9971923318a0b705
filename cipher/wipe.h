// SPDX-License-Identifier: MIT
// Wiping of secrets: key bytes, key schedules and the strings and buffers that held plaintext or password
// characters are overwritten with zeros before their memory is given back, by a wipe the optimiser cannot
// drop. This header is the program's one owner of that rule; the engine, the codec, the window and the
// command-line tool all wipe through it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>

namespace zentrax {

// Sets size bytes at data to zero. The write is kept even when the memory is never read again.
void secureWipe(void* data, std::size_t size) noexcept;

// Sets the vector registers to zero, after code that held secrets in them: on x86-64 the sixteen 128-bit
// registers (the low halves of the 256-bit ones, whose upper halves that code clears itself), in 128-bit
// instructions, which every x86-64 processor has; on arm64 the thirty-two 128-bit registers (the low
// halves of v8 to v15, which the calling convention keeps for the caller, come back as the caller had
// them, their upper halves zero); nothing on other processors. In assembly, since the optimiser drops a
// zeroing through intrinsics that nothing reads.
void clearVectorRegisters() noexcept;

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

// What ScopedWipe wipes: the characters of a string (WipeableText), or the bytes of an object whose bytes
// are all it holds (a trivially copyable one: a block, an array of key words). Any other type (a list, a
// smart pointer) is refused: its bytes are its bookkeeping, so zeroing them would break the object and
// leave the secret where it lives, on the heap.
template <typename T>
concept ScopeWipeable = WipeableText<T> || std::is_trivially_copyable_v<T>;

// Wipes a string's characters, or an object's bytes, when the scope ends, on every road out of it. A
// string's characters are the ones it holds at that moment, so it may be assigned or grown meanwhile;
// what an assignment or a reallocation gives back is not wiped, so reserve or wipe with wipeText first
// where that matters. A string the scope owns outright, handed on only as a view, is a Secret instead.
template <ScopeWipeable T> class ScopedWipe
{
public:
    explicit ScopedWipe(T& object) noexcept : m_object(object) {}
    ~ScopedWipe()
    {
        if constexpr (WipeableText<T>) {
            wipeText(m_object);
        } else {
            secureWipe(&m_object, sizeof(T));
        }
    }
    ScopedWipe(const ScopedWipe&) = delete;
    ScopedWipe& operator=(const ScopedWipe&) = delete;

private:
    T& m_object;
};

// A secret held in a string of its own (a password's bytes, its text), wiped on every road out: when it
// ends, when another is moved into it, and wherever it grows or shrinks. It hands out views only, never
// the string, so no copy of it is made behind the holder's back (a Qt string copied shares its buffer,
// and wiping either one then detaches it and leaves the other's characters where they were). It cannot
// be copied; a move hands the characters over and leaves the source empty with nothing of them behind.
template <WipeableText Text> class Secret
{
public:
    using Char = std::remove_pointer_t<decltype(std::declval<Text&>().data())>;

    Secret() noexcept = default;

    // Takes text's characters. Should text share its buffer with another string, the secret takes a copy
    // of its own first, so that it can wipe what it holds; the other string is then its holder's to wipe.
    // Throws what Text throws when memory runs out.
    explicit Secret(Text&& text) : m_text(std::move(text))
    {
        wipeLeftBehind(text, m_text);
        if (m_text.size() > 0) {
            static_cast<void>(m_text.data()); // a shared Qt string makes its private copy here
        }
    }

    Secret(Secret&& other) noexcept : m_text(std::move(other.m_text)) { wipeLeftBehind(other.m_text, m_text); }

    Secret& operator=(Secret&& other) noexcept
    {
        if (this != &other) {
            wipeText(m_text);
            m_text = std::move(other.m_text);
            wipeLeftBehind(other.m_text, m_text);
        }
        return *this;
    }

    ~Secret() { wipeText(m_text); }

    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    // The characters, valid until the secret is changed or ends.
    [[nodiscard]] std::span<const Char> view() const noexcept
    {
        return {std::as_const(m_text).data(), static_cast<std::size_t>(m_text.size())};
    }
    [[nodiscard]] std::size_t size() const noexcept { return static_cast<std::size_t>(m_text.size()); }
    [[nodiscard]] bool empty() const noexcept { return m_text.size() == 0; }

    // Appends part. When the buffer must grow, the characters are copied to a larger one (at least twice
    // the size, so a secret read in pieces is copied few times) and the old buffer is wiped before it is
    // given back. Throws what Text throws when memory runs out; the secret is then as it was.
    void append(std::span<const Char> part)
    {
        const auto needed = m_text.size() + static_cast<Size>(part.size());
        if (needed > m_text.capacity()) {
            moveTo(std::max(2 * m_text.capacity(), needed));
        }
        m_text.append(part.data(), static_cast<Size>(part.size()));
    }

    // Makes room for size characters in all, so appends up to that many copy nothing, as append makes
    // room. Throws what Text throws when memory runs out; the secret is then as it was.
    void reserve(std::size_t size)
    {
        if (static_cast<Size>(size) > m_text.capacity()) {
            moveTo(static_cast<Size>(size));
        }
    }

    // Hands the characters over, leaving the secret empty with nothing of them behind: for an interface
    // that must give a plain string, whose holder then wipes it.
    [[nodiscard]] Text release() noexcept
    {
        Text taken = std::move(m_text);
        wipeLeftBehind(m_text, taken);
        m_text.clear();
        return taken;
    }

    // Keeps the first size characters (all of them when there are fewer), wiping the rest.
    void truncate(std::size_t size) noexcept
    {
        if (size < this->size()) {
            secureWipe(m_text.data() + size, (this->size() - size) * sizeof(Char));
            m_text.resize(static_cast<decltype(m_text.size())>(size));
        }
    }

private:
    using Size = decltype(std::declval<Text&>().size());

    // Copies the characters into a buffer with room for room characters and wipes the old one before
    // it is given back.
    void moveTo(Size room)
    {
        Text bigger;
        bigger.reserve(room);
        bigger.append(std::as_const(m_text).data(), m_text.size());
        wipeText(m_text);
        using std::swap;
        swap(m_text, bigger);
    }

    // After a move from source into taken: a string whose move copies the characters instead of handing
    // over its buffer (a standard string's short-string buffer) still holds them in its own buffer, which
    // is at most its capacity long. A string that handed its buffer over has none left, or one that holds
    // none of them.
    static void wipeLeftBehind(Text& source, const Text& taken) noexcept
    {
        const Char* left = std::as_const(source).data();
        const auto room = static_cast<std::size_t>(source.capacity());
        if (left != std::as_const(taken).data() && room > 0) {
            const std::size_t count = std::min(static_cast<std::size_t>(taken.size()), room);
            secureWipe(const_cast<Char*>(left), count * sizeof(Char));
        }
    }

    Text m_text;
};

} // namespace zentrax
