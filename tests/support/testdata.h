// SPDX-License-Identifier: MIT
// Small helpers shared by the tests: the project's test data files and hexadecimal notation.
#pragma once

#include "cipher/bytearray.h"

#include <string>
#include <string_view>
#include <vector>

namespace zentrax::testing {

// The lines of a file in the tests' data folder, without comment lines (starting with '#') and blanks.
std::vector<std::string> dataLines(std::string_view fileName);

// Splits a line at every occurrence of separator.
std::vector<std::string> split(std::string_view line, char separator);

// Bytes from hexadecimal digits (no separators); the digits must be well formed.
ByteArray bytesFromHex(std::string_view digits);
std::string hexFromBytes(const ByteArray& bytes);

// The UTF-16 text whose UTF-16LE byte image is written in digits.
std::u16string textFromImageHex(std::string_view digits);

// ASCII text as UTF-16, for readable test rows.
std::u16string u16(std::string_view ascii);

} // namespace zentrax::testing
