// SPDX-License-Identifier: MIT
#include "tests/support/testdata.h"

#include <fstream>
#include <stdexcept>

namespace zentrax::testing {

std::vector<std::string> dataLines(std::string_view fileName)
{
    // The folder comes from the build's ZENTRAX_TEST_DATA definition, so the tests don't depend on
    // the working directory. A file that cannot be opened throws, because an empty result would
    // let a table-driven test pass without running a row.
    const std::string path = std::string(ZENTRAX_TEST_DATA) + "/" + std::string(fileName);
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot open test data " + path);
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // std::getline removes only the '\n'. A '\r' left from a CR LF file would make a blank
        // line look filled and would stick to the last field.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> split(std::string_view line, char separator)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Empty fields are kept, so columns keep their numbers: "a;;b" split at ';' gives "a", "" and
    // "b", and an empty line gives one empty field.
    for (std::size_t end; (end = line.find(separator, start)) != std::string_view::npos; start = end + 1) {
        fields.emplace_back(line.substr(start, end - start));
    }
    fields.emplace_back(line.substr(start));
    return fields;
}

ByteArray bytesFromHex(std::string_view digits)
{
    if (digits.size() % 2 != 0) {
        throw std::invalid_argument("odd number of hexadecimal digits");
    }
    ByteArray bytes = ByteArray::zeroed(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Each byte takes two digits, the high one first: "1F" gives 31.
        bytes[i] = static_cast<Byte>(std::stoul(std::string(digits.substr(2 * i, 2)), nullptr, 16));
    }
    return bytes;
}

std::string hexFromBytes(const ByteArray& bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    for (const Byte b : bytes.bytes()) {
        out += Digits[b >> 4];
        out += Digits[b & 15];
    }
    return out;
}

std::u16string textFromImageHex(std::string_view digits)
{
    const ByteArray image = bytesFromHex(digits);
    std::u16string text;
    for (std::size_t i = 0; i + 1 < image.size(); i += 2) {
        // The low byte comes first: the digits "4100" give 0x41 | 0x00 << 8, the letter A.
        text += static_cast<char16_t>(image[i] | image[i + 1] << 8);
    }
    return text;
}

std::u16string u16(std::string_view ascii)
{
    // Each char becomes one code unit by itself, which is right for ASCII only.
    return {ascii.begin(), ascii.end()};
}

} // namespace zentrax::testing
