// SPDX-License-Identifier: MIT
// The one wipe: objects and strings are zero once their scope ends, and a type whose bytes are not its
// contents is refused when the program is compiled.
#include "wipe.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zentrax {
namespace {

template <typename T>
concept ObjectWipeable = requires
{
    typename ScopedWipe<T>;
};

// A string's or a vector's own bytes are a pointer and sizes; zeroing them would leak the contents and
// break the object, so the object wipe does not compile for them.
static_assert(ObjectWipeable<std::array<std::uint32_t, 8>>);
static_assert(ObjectWipeable<std::uint64_t>);
static_assert(!ObjectWipeable<std::u16string>);
static_assert(!ObjectWipeable<std::vector<std::uint8_t>>);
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
TEST(ScopedTextWipe, zeroesTheCharactersTheStringHoldsWhenTheScopeEnds)
{
    std::u16string text = u"secret";
    {
        const ScopedTextWipe wipe(text);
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

} // namespace
} // namespace zentrax
