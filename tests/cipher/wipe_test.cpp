// SPDX-License-Identifier: MIT
// The one wipe: objects and strings are zero once their scope ends, a type whose bytes are not its
// contents is refused when the program is compiled, and a secret leaves nothing behind on any road.
#include "cipher/wipe.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zentrax {
namespace {

template <typename T>
concept ScopeWiped = requires
{
    typename ScopedWipe<T>;
};

// An object whose bytes are its contents and a string, whose characters are, take the scoped wipe; a list's
// or a smart pointer's own bytes are pointers, whose zeroing would leak the contents and break the object,
// so the wipe does not compile for them.
static_assert(ScopeWiped<std::array<std::uint32_t, 8>>);
static_assert(ScopeWiped<std::uint64_t>);
static_assert(ScopeWiped<std::u16string>);
static_assert(ScopeWiped<std::vector<std::uint8_t>>);
static_assert(!ScopeWiped<std::list<std::uint8_t>>);
static_assert(!ScopeWiped<std::unique_ptr<std::uint8_t[]>>);
static_assert(WipeableText<std::u16string>);
static_assert(WipeableText<std::string>);

TEST(ScopedWipe, zeroesTheObjectWhenTheScopeEnds)
{
    std::array<std::uint32_t, 8> words{};
    words.fill(0xA5A5A5A5U);
    {
        const ScopedWipe wipe(words);
        EXPECT_EQ(words[7], 0xA5A5A5A5U); // not before
    }
    EXPECT_EQ(words, (std::array<std::uint32_t, 8>{}));
}

// The string is grown after the wipe is set up: what is wiped is what it holds when the scope ends,
// on the heap well past the short-string buffer.
TEST(ScopedWipe, zeroesTheCharactersTheStringHoldsWhenTheScopeEnds)
{
    std::u16string text = u"secret";
    {
        const ScopedWipe wipe(text);
        text.append(500, u'x');
    }
    EXPECT_EQ(text, std::u16string(506, u'\0'));
}

TEST(WipeText, zeroesTheCharactersAndKeepsTheLength)
{
    std::string text = "password";
    wipeText(text);
    EXPECT_EQ(text, std::string(8, '\0'));
}

// Every buffer a RecordingText gave back, with all it held (its whole capacity) at that moment.
std::vector<std::string> released;

// A string that shows what a secret leaves behind: each buffer it lets go of goes into released as it
// was. With MovesBuffer false a move copies the characters and leaves them in the source, as a standard
// string's short-string buffer does.
template <bool MovesBuffer> class RecordingText
{
public:
    RecordingText() = default;
    explicit RecordingText(std::string_view text) { append(text.data(), text.size()); }
    RecordingText(RecordingText&& other) noexcept { take(other); }
    RecordingText& operator=(RecordingText&& other) noexcept
    {
        if (this != &other) {
            letGo();
            take(other);
        }
        return *this;
    }
    ~RecordingText() { letGo(); }

    char* data() noexcept { return m_buffer.get(); }
    const char* data() const noexcept { return m_buffer.get(); }
    std::size_t size() const noexcept { return m_size; }
    std::size_t capacity() const noexcept { return m_capacity; }
    bool empty() const noexcept { return m_size == 0; }

    void reserve(std::size_t capacity)
    {
        if (capacity > m_capacity) {
            auto bigger = std::make_unique<char[]>(capacity);
            copy(bigger.get(), m_buffer.get(), m_size);
            const std::size_t size = m_size;
            letGo();
            m_buffer = std::move(bigger);
            m_capacity = capacity;
            m_size = size;
        }
    }
    // Grows only as far as needed, so a caller that does not make room first is seen letting go of
    // a buffer that still holds its characters.
    void append(const char* characters, std::size_t count)
    {
        reserve(m_size + count);
        copy(m_buffer.get() + m_size, characters, count);
        m_size += count;
    }
    void resize(std::size_t size) noexcept { m_size = std::min(size, m_capacity); }

    friend void swap(RecordingText& a, RecordingText& b) noexcept
    {
        std::swap(a.m_buffer, b.m_buffer);
        std::swap(a.m_size, b.m_size);
        std::swap(a.m_capacity, b.m_capacity);
    }

private:
    // memcpy, which must not be given a null pointer even for no bytes.
    static void copy(char* to, const char* from, std::size_t count) noexcept
    {
        if (count > 0) {
            std::memcpy(to, from, count);
        }
    }

    void take(RecordingText& other) noexcept
    {
        if constexpr (MovesBuffer) {
            m_buffer = std::move(other.m_buffer);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
        } else {
            m_buffer = std::make_unique<char[]>(other.m_capacity);
            copy(m_buffer.get(), other.m_buffer.get(), other.m_size);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = other.m_capacity;
        }
    }
    void letGo() noexcept
    {
        if (m_buffer) {
            released.emplace_back(m_buffer.get(), m_capacity);
        }
        m_buffer.reset();
        m_size = 0;
        m_capacity = 0;
    }

    std::unique_ptr<char[]> m_buffer;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

using HandingOver = RecordingText<true>;
using Copying = RecordingText<false>;

// A secret hands out views only and cannot be copied, so no string sharing its buffer comes out of it.
static_assert(!std::is_copy_constructible_v<Secret<std::string>>);
static_assert(!std::is_copy_assignable_v<Secret<std::string>>);
static_assert(std::is_nothrow_move_constructible_v<Secret<std::string>>);
static_assert(std::is_same_v<decltype(std::declval<const Secret<std::string>&>().view()), std::span<const char>>);

std::span<const char> charactersOf(std::string_view text)
{
    return {text.data(), text.size()};
}

template <typename Text> std::string textOf(const Secret<Text>& secret)
{
    return {secret.view().data(), secret.size()};
}

struct Road
{
    const char* name;
    std::function<void()> walk; // makes secrets of "hunter2" and lets them end
};

void PrintTo(const Road& road, std::ostream* os)
{
    *os << road.name;
}

const Road Roads[] = {
    {"it ends", [] { const Secret<HandingOver> secret(HandingOver("hunter2")); }},
    {"it grows a piece at a time",
     [] {
         Secret<HandingOver> secret(HandingOver("hunter2"));
         for (int i = 0; i < 40; ++i) {
             secret.append(charactersOf("hunter2"));
         }
         EXPECT_EQ(secret.size(), 41U * 7U);
         EXPECT_EQ(textOf(secret).substr(280), "hunter2");
     }},
    {"room is made for more of it",
     [] {
         Secret<HandingOver> secret(HandingOver("hunter2"));
         secret.reserve(70);
         const char* held = secret.view().data();
         for (int i = 0; i < 9; ++i) {
             secret.append(charactersOf("hunter2"));
         }
         EXPECT_EQ(secret.view().data(), held); // within the room made, so not moved again
         EXPECT_EQ(secret.size(), 70U);
         EXPECT_EQ(textOf(secret).substr(63), "hunter2");
     }},
    {"it is cut short",
     [] {
         Secret<HandingOver> secret(HandingOver("hunter2"));
         secret.truncate(3);
         EXPECT_EQ(textOf(secret), "hun");
     }},
    {"it is moved into a new secret",
     [] {
         Secret<HandingOver> first(HandingOver("hunter2"));
         const Secret<HandingOver> second(std::move(first));
         EXPECT_EQ(textOf(second), "hunter2");
         EXPECT_TRUE(first.empty()); // what the move leaves behind is the point
     }},
    {"it is moved over another secret",
     [] {
         Secret<HandingOver> first(HandingOver("hunter2"));
         Secret<HandingOver> second(HandingOver("hunter3"));
         second = std::move(first);
         EXPECT_EQ(textOf(second), "hunter2");
     }},
    {"a string whose move copies is moved into a new secret",
     [] {
         Secret<Copying> first(Copying("hunter2"));
         const Secret<Copying> second(std::move(first));
         EXPECT_EQ(textOf(second), "hunter2");
     }},
    {"a string whose move copies is moved over another secret",
     [] {
         Secret<Copying> first(Copying("hunter2"));
         Secret<Copying> second(Copying("hunter3"));
         second = std::move(first);
         EXPECT_EQ(textOf(second), "hunter2");
     }},
};

class SecretRoads : public ::testing::TestWithParam<Road>
{
};

TEST_P(SecretRoads, leaveNoCharacterOfTheSecretInAnyBufferGivenBack)
{
    released.clear();
    GetParam().walk();
    ASSERT_FALSE(released.empty());
    for (const std::string& buffer : released) {
        EXPECT_EQ(buffer, std::string(buffer.size(), '\0'));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SecretRoads, ::testing::ValuesIn(Roads));

// The standard string's own move leaves a short text in the source's buffer; the secret wipes it there.
TEST(Secret, wipesWhatAShortStandardStringLeavesBehindWhenMoved)
{
    Secret<std::string> first(std::string("hunter2"));
    const char* left = first.view().data();
    const Secret<std::string> second(std::move(first));
    EXPECT_EQ(textOf(second), "hunter2");
    EXPECT_EQ(std::string_view(left, 7), std::string_view("\0\0\0\0\0\0\0", 7));
}

} // namespace
} // namespace zentrax
