// SPDX-License-Identifier: MIT
// Pseudo-random texts for the load and memory-fault tests: the same seed gives the same texts on every
// run, so a failure names the seed that shows it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace zentrax::testing {

class RandomText
{
public:
    explicit RandomText(std::uint32_t seed) : m_random(seed) {}

    // length code units drawn a quarter each from printable ASCII, the whole range, the surrogates (half
    // of them as a proper high-low pair) and a few units that are easy to mishandle.
    [[nodiscard]] std::u16string mixed(std::size_t length);

    // length code units, every value from 0 to 0xFFFF equally likely: cheap enough for texts of many
    // megabytes.
    [[nodiscard]] std::u16string anyUnits(std::size_t length);

    // A number from 0 to bound - 1; bound must not be 0.
    [[nodiscard]] std::uint32_t pick(std::size_t bound);

private:
    std::mt19937 m_random;
};

} // namespace zentrax::testing
