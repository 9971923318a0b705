// SPDX-License-Identifier: MIT
// The known ciphertext texts of tests/data/codec-vectors.txt, for every suite that checks the codec's
// answers through some front end.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zentrax::testing {

struct CodecVector
{
    std::u16string text;
    std::u16string password;
    std::string ciphertext; // capital hexadecimal digits, as EncryptToHex writes them
    std::string note;       // what the row shows
};

// A row in a failed test's name: its note.
void PrintTo(const CodecVector& row, std::ostream* os);

// Every row of the file, in its order. Throws std::runtime_error when the file cannot be read.
[[nodiscard]] std::vector<CodecVector> codecVectors();

// The ciphertext text of the row for text under password; throws std::out_of_range when there is none.
[[nodiscard]] std::string knownCiphertext(std::u16string_view text, std::u16string_view password);

// "Hello" under "secret", the row most tests start from.
[[nodiscard]] const std::string& helloCiphertext();

} // namespace zentrax::testing
