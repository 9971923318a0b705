// SPDX-License-Identifier: MIT
#include "tests/support/codecvectors.h"

#include "tests/support/testdata.h"

#include <stdexcept>

namespace zentrax::testing {

// Loads known answers from a tab-separated data file and looks ciphertexts up by text and password
// together. Each knownCiphertext call reads the file again and takes the first match;
// helloCiphertext keeps its answer after the first successful call.
void PrintTo(const CodecVector& row, std::ostream* os)
{
    *os << row.note;
}

std::vector<CodecVector> codecVectors()
{
    std::vector<CodecVector> rows;
    for (const std::string& line : dataLines("codec-vectors.txt")) {
        const std::vector<std::string> f = split(line, '\t');
        // Columns count by position; at() throws std::out_of_range on a row with fewer than four
        // fields.
        rows.push_back({textFromImageHex(f.at(0)), textFromImageHex(f.at(1)), f.at(2), f.at(3)});
    }
    return rows;
}

std::string knownCiphertext(std::u16string_view text, std::u16string_view password)
{
    for (const CodecVector& row : codecVectors()) {
        if (row.text == text && row.password == password) {
            return row.ciphertext;
        }
    }
    throw std::out_of_range("no codec vector for this text and password");
}

const std::string& helloCiphertext()
{
    static const std::string ciphertext = knownCiphertext(u"Hello", u"secret");
    return ciphertext;
}

} // namespace zentrax::testing
