// SPDX-License-Identifier: MIT
// ciphertext::decrypt on any bytes, in each white-space mode. The decrypting reader, given the bytes in
// pieces, reaches the verdict of the whole text and, when there is none, decrypt's message; decrypt
// gives that verdict, or a decryption when there is none; a text of ASCII alone gives the same outcome read as UTF-16
// code units, and the outcome a plain reading of the rules for ASCII gives; a refusal points at a character that is
// refused.
//
// Input: a mode byte (bits 0 and 1: the mode, None, Around or Anywhere; bits 2 to 4: the reader's block
// size less one), the password's length in bytes, the password (one code unit a byte), then the text.
#include "codec/ciphertext.h"
#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/fuzzinput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

using zentrax::ciphertext::Outcome;
using zentrax::ciphertext::Reason;
using zentrax::ciphertext::Spaces;

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAsciiDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The characters' verdict on a text of ASCII, read straight from the rules: the first refused character,
// then the count of digits.
std::optional<Outcome> asciiVerdict(std::string_view text, Spaces spaces)
{
    std::size_t digits = 0;
    std::optional<std::size_t> spaceAfterDigits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isAsciiSpace(c)) {
            if (spaces == Spaces::None) {
                return Outcome{Reason::WhiteSpace, i};
            }
            if (spaces == Spaces::Around && digits > 0 && !spaceAfterDigits) {
                spaceAfterDigits = i;
            }
            continue;
        }
        if (spaceAfterDigits) {
            return Outcome{Reason::WhiteSpace, *spaceAfterDigits};
        }
        if (!isAsciiDigit(c)) {
            return Outcome{Reason::NotADigit, i};
        }
        ++digits;
    }
    if (digits == 0) {
        return Outcome{Reason::Empty};
    }
    if (digits % 2 != 0) {
        return Outcome{Reason::OddCount};
    }
    if (digits / 2 % 32 != 0) {
        return Outcome{Reason::NotWholeBlocks};
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zentrax;
    fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.takeByte();
    const auto spaces = static_cast<Spaces>(std::min(mode & 3, 2));
    const std::size_t block = ((mode >> 2) & 7) + 1;
    const std::size_t passwordBytes = input.takeByte();
    const std::u16string password = input.takeText(false, passwordBytes);
    const std::u16string narrow = input.takeText(false);
    const std::string text(narrow.begin(), narrow.end());

    const std::optional<Outcome> verdict = ciphertext::check(text, spaces);
    std::optional<ciphertext::Decryption> decryption;
    if (!password.empty()) {
        decryption.emplace(password, text.size() / 2);
    }
    ciphertext::Reader<char> reader(spaces, decryption ? &*decryption : nullptr);
    bool accepted = true;
    for (std::size_t at = 0; at < text.size(); at += block) {
        const bool added = reader.add(std::string_view(text).substr(at, block));
        ZENTRAX_FUZZ_CHECK(accepted || !added);
        accepted = added;
    }
    ZENTRAX_FUZZ_CHECK(reader.finish() == verdict);
    if (!accepted) {
        ZENTRAX_FUZZ_CHECK(verdict && reader.refusal() == verdict);
    }
    if (verdict && (verdict->reason == Reason::NotADigit || verdict->reason == Reason::WhiteSpace)) {
        ZENTRAX_FUZZ_CHECK(verdict->position < text.size() && !isAsciiDigit(text[verdict->position]));
    }

    // Every engine path decrypts alike.
    const std::pair<Outcome, std::u16string> decrypted = fuzz::onEveryPath([&] {
        ciphertext::Decrypted d = ciphertext::decrypt(text, password, spaces);
        return std::pair(d.outcome, d.takeText());
    });
    const Outcome& outcome = decrypted.first;
    if (password.empty()) {
        ZENTRAX_FUZZ_CHECK(outcome.reason == Reason::NoPassword);
    } else if (verdict) {
        ZENTRAX_FUZZ_CHECK(outcome == *verdict);
    } else {
        ZENTRAX_FUZZ_CHECK(outcome.reason == Reason::Message || outcome.reason == Reason::InvalidPassword);
    }
    ZENTRAX_FUZZ_CHECK(decrypted.second.empty() == (outcome.reason != Reason::Message));
    if (decryption && !verdict) {
        const Reason reason = decryption->finish(reader.digits() / 2);
        ZENTRAX_FUZZ_CHECK(reason == outcome.reason);
        ZENTRAX_FUZZ_CHECK(reason != Reason::Message || decryption->takeText() == decrypted.second);
    }

    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        ZENTRAX_FUZZ_CHECK(verdict == asciiVerdict(text, spaces));
        const ciphertext::Decrypted wide = ciphertext::decrypt(narrow, password, spaces);
        ZENTRAX_FUZZ_CHECK(wide.outcome == outcome && wide.text() == decrypted.second);
    }
    return 0;
}
