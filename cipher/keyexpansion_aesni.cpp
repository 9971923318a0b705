// SPDX-License-Identifier: MIT
// The key expansion on 128-bit AES-NI with SSSE3. Every word lives in lane 0 of a vector register; the
// substitutions run on the AES unit, never through a table, so no memory address and no branch depends on
// a key byte (the branches below depend on nb, nk and the word's position alone).
#include "cipher/keyexpansion.h"
#include "cipher/rijndael256.h"
#include "cipher/wipe.h"

#include <immintrin.h>

#include <cstddef>

namespace zentrax::rijndael256 {
namespace {

#define ZENTRAX_KEYS_TARGET __attribute__((target("aes,ssse3")))

ZENTRAX_KEYS_TARGET inline __m128i loadWord(const AES::Word* p)
{
    return _mm_cvtsi32_si128(static_cast<int>(*p));
}

ZENTRAX_KEYS_TARGET inline void storeWord(AES::Word* p, __m128i w)
{
    _mm_storeu_si32(p, w);
}

ZENTRAX_KEYS_TARGET inline __m128i loadColumns(const AES::Word* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

ZENTRAX_KEYS_TARGET inline void storeColumns(AES::Word* p, __m128i columns)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), columns);
}

// Lane 0 of the result: the S-box on each byte of lane 0 of w, after the byte shuffle spread, plus lane 0 of
// key. spread puts the word (as it is, or rotated) into every column of the state, so the last round's
// row shift moves no byte and the instruction is the substitution alone, with key added.
ZENTRAX_KEYS_TARGET inline __m128i substituted(__m128i w, __m128i spread, __m128i key)
{
    return _mm_aesenclast_si128(_mm_shuffle_epi8(w, spread), key);
}

[[gnu::noinline]] ZENTRAX_KEYS_TARGET void expand(const AES::Word* key, int nb, int nk, const AES::Word* roundConstants,
                                                  AES::Word* enc, AES::Word* dec) noexcept
{
    const auto columns = static_cast<std::size_t>(nb);
    const auto keyWords = static_cast<std::size_t>(nk);
    const auto rounds = static_cast<std::size_t>(nb > nk ? nb : nk) + 6;
    const std::size_t n = columns * (rounds + 1);
    // Byte shuffles that put lane 0 into every column: as it is, and rotated by one byte (lane 1 to lane 0),
    // the rotation the first word of each group takes.
    const __m128i asItIs = _mm_set1_epi32(0x03020100);
    const __m128i rotated = _mm_set1_epi32(0x00030201);
    const __m128i noKey = _mm_setzero_si128();

    __m128i last = noKey;
    for (std::size_t i = 0; i < keyWords; ++i) {
        last = loadWord(key + i);
        storeWord(enc + i, last);
    }
    // Word j from word j - 1 and word j - nk: the first of each group of nk through the rotation, the
    // substitution and its round constant (the constant rides in as the instruction's round key), word 4
    // of a group of more than six through the substitution alone, every other one as it is.
    std::size_t inGroup = 0;
    for (std::size_t j = keyWords, group = 0; j < n; ++j) {
        if (inGroup == 0) {
            last = substituted(last, rotated, loadWord(roundConstants + group));
            ++group;
        } else if (keyWords > 6 && inGroup == 4) {
            last = substituted(last, asItIs, noKey);
        }
        last = _mm_xor_si128(last, loadWord(enc + j - keyWords));
        storeWord(enc + j, last);
        inGroup = inGroup + 1 == keyWords ? 0 : inGroup + 1;
    }

    // Round key r of the inverse cipher is forward round key Nr - r, the middle ones through InvMixColumns,
    // which the instruction applies to four columns at once. A round key's nb words (4 to 8) go as the four
    // from word 0 and the four up to word nb - 1; for nb below 8 the two overlap and the words in both are
    // written twice, the same each time.
    for (std::size_t r = 0; r <= rounds; ++r) {
        const AES::Word* from = enc + columns * (rounds - r);
        AES::Word* to = dec + columns * r;
        for (const std::size_t at : {std::size_t{0}, columns - 4}) {
            const __m128i four = loadColumns(from + at);
            storeColumns(to + at, r == 0 || r == rounds ? four : _mm_aesimc_si128(four));
        }
    }
}

#undef ZENTRAX_KEYS_TARGET

} // namespace

void expandKeyAesNi(const AES::Word* key, int nb, int nk, const AES::Word* roundConstants, AES::Word* enc,
                    AES::Word* dec) noexcept
{
    expandAndWipe(expand, key, nb, nk, roundConstants, enc, dec);
}

} // namespace zentrax::rijndael256
