// SPDX-License-Identifier: MIT
// Memory faults: EncryptData, DecryptData, EncryptToHex, DecryptFromHex and decrypt from bytes run in a
// child process whose address space may grow only so far beyond the input it already holds. With too little room
// each ends with its empty result; with room enough the same call gives the right answer; it never
// crashes and never gives anything else.
#include "cipher/aes.h"
#include "codec/ciphertext.h"
#include "codec/hextext.h"
#include "codec/modaes.h"
#include "tests/support/memorylimit.h"
#include "tests/support/mock/recordingmessagebox.h"
#include "tests/support/randomtext.h"
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace zentrax {
namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

// How a child ended, as its exit status.
enum Outcome : int
{
    Empty = 20,                       // the call gave its empty result
    Correct = 21,                     // the call gave the right answer
    Wrong = 22,                       // the call gave anything else
    NoLimit = testing::NoMemoryLimit, // the address-space limit could not be set
};

// One call and how to judge what it gave, in a child.
struct FaultCase
{
    const char* name;
    Outcome (*call)();
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// The inputs, made before any child starts: a text of 1 Mi code units (every kind of unit, 2 MiB
// as a byte image), its image, and the ciphertext of both forms. Each working buffer of the five
// calls is about 2 MiB (the hexadecimal text 8 MiB), so the smallest headroom tried, 0.5 MiB, holds
// none of them, and the largest, 12.5 MiB, holds all that any call has live at once.
class MemoryFault : public ::testing::TestWithParam<FaultCase>
{
public:
    static Outcome judge(bool empty, bool right) { return empty ? Empty : right ? Correct : Wrong; }

    static inline std::u16string s_text;
    static inline const std::u16string s_password = u"out of memory";
    static inline ByteArray s_message;
    static inline ByteArray s_passwordBytes;
    static inline ByteArray s_ciphertext;
    static inline std::u16string s_hexText;
    static inline std::string s_hexBytes; // the same digits as bytes, as zentrax-cli reads them

protected:
    static void SetUpTestSuite()
    {
#ifndef ZENTRAX_ADDRESS_SANITIZER // where every test skips
        s_text = testing::RandomText(1).anyUnits(1 * MiB);
        s_message = hextext::byteImage(s_text);
        s_passwordBytes = hextext::byteImage(s_password);
        AES aes;
        s_ciphertext = aes.EncryptData(s_message, s_passwordBytes);
        s_hexText = modAES::EncryptToHex(s_text, s_password);
        s_hexBytes.assign(s_hexText.begin(), s_hexText.end());
#endif
    }

    void SetUp() override
    {
#ifdef ZENTRAX_ADDRESS_SANITIZER
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of shadow address space, so no address-space "
                        "limit can be set below it";
#endif
        ASSERT_TRUE(s_ciphertext.size() > 0 && !s_hexText.empty());
    }

    static std::string describe(int outcome)
    {
        switch (outcome) {
        case Empty:
            return "empty";
        case Correct:
            return "right";
        case Wrong:
            return "WRONG";
        default:
            return testing::describeChildEnd(outcome);
        }
    }
};

// Runs the call under headrooms of 0.5 MiB to 12.5 MiB, 1 MiB apart, and checks the promise.
TEST_P(MemoryFault, endsEmptyUntilThereIsRoomEnough)
{
    const FaultCase& c = GetParam();
    std::vector<int> outcomes;
    std::string seen;
    for (std::size_t headroom = MiB / 2; headroom <= 12 * MiB + MiB / 2; headroom += MiB) {
        outcomes.push_back(testing::runWithHeadroom(headroom, c.call));
        seen += std::to_string(headroom / KiB) + " KiB " + describe(outcomes.back()) + ", ";
    }
    std::printf("%s by headroom: %s\n", c.name, seen.c_str());
    for (const int outcome : outcomes) {
        EXPECT_TRUE(outcome == Empty || outcome == Correct) << seen;
    }
    EXPECT_EQ(outcomes.front(), Empty) << "the input fits, its working buffers do not: " << seen;
    EXPECT_EQ(outcomes.back(), Correct) << "room enough: " << seen;
    // Once there is room the answer stays right: every empty result came from the limit alone.
    EXPECT_TRUE(std::is_sorted(outcomes.begin(), outcomes.end())) << seen;
}

using M = MemoryFault;

const FaultCase FaultCases[] = {
    {"EncryptData",
     [] {
         AES aes;
         const ByteArray result = aes.EncryptData(M::s_message, M::s_passwordBytes);
         return M::judge(!result.hasBounds(), result == M::s_ciphertext);
     }},
    {"DecryptData",
     [] {
         AES aes;
         const ByteArray result = aes.DecryptData(M::s_ciphertext, M::s_passwordBytes);
         return M::judge(!result.hasBounds(), result == M::s_message);
     }},
    {"EncryptToHex",
     [] {
         const std::u16string result = modAES::EncryptToHex(M::s_text, M::s_password);
         return M::judge(result.empty(), result == M::s_hexText);
     }},
    // The box may show or not, depending on whether the digits were read before memory ran out, but at
    // most once and never together with the text.
    {"DecryptFromHex",
     [] {
         testing::RecordingMessageBox box;
         const std::u16string result =
             modAES::DecryptFromHex(M::s_hexText, M::s_password, box, ciphertext::Spaces::None);
         if (box.shown > (result.empty() ? 1 : 0)) {
             return Wrong;
         }
         return M::judge(result.empty(), result == M::s_text);
     }},
    // Memory that runs out is an outcome of its own, never a refusal of the text.
    {"DecryptBytes",
     [] {
         const ciphertext::Decrypted result =
             ciphertext::decrypt(M::s_hexBytes, M::s_password, ciphertext::Spaces::Around);
         const bool empty = result.outcome.reason == ciphertext::Reason::OutOfMemory && result.text().empty();
         return M::judge(empty, result.outcome.reason == ciphertext::Reason::Message && result.text() == M::s_text);
     }},
};

INSTANTIATE_TEST_SUITE_P(Calls, MemoryFault, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zentrax
