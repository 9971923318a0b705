// SPDX-License-Identifier: MIT
#include "cli/textencoding.h"

#include "cipher/wipe.h"
#include "codec/hextext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zentrax::cli {

namespace {

// The length of the well-formed UTF-8 sequence at p[i] (i < n), 1 to 4, or 0 when the bytes there are
// not one. A lead byte fixes the length and the range of the second byte; the third and fourth are
// always 80..BF. The narrowed second-byte ranges exclude overlong forms (after E0, F0), surrogates
// (after ED) and code points above U+10FFFF (after F4).
std::size_t sequenceLength(const unsigned char* p, std::size_t i, std::size_t n) noexcept
{
    const unsigned lead = p[i];
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned secondLow = 0x80;
    unsigned secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead == 0xE0) {
        length = 3;
        secondLow = 0xA0;
    } else if (lead == 0xED) {
        length = 3;
        secondHigh = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
        length = 3;
    } else if (lead == 0xF0) {
        length = 4;
        secondLow = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        length = 4;
    } else if (lead == 0xF4) {
        length = 4;
        secondHigh = 0x8F;
    } else {
        return 0; // a continuation byte without a lead, C0, C1 or F5..FF
    }
    if (n - i < length || p[i + 1] < secondLow || p[i + 1] > secondHigh) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (p[i + k] < 0x80 || p[i + k] > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Wipes bytes [begin, end) of data and gives the whole pages among them back to the system, which
// maps fresh zero pages there if they are touched again (Linux); elsewhere they are only wiped.
void wipeAndRelease(char* data, std::size_t begin, std::size_t end) noexcept
{
    secureWipe(data + begin, end - begin);
#if defined(__linux__)
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(data + begin) + page - 1) & ~(page - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(data + end) & ~(page - 1);
    if (to > from) {
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED); // only advice: wiped either way
    }
#endif
}

// Decodes bytes onto the end of text, which has room for as many more code units as there are bytes,
// through a small buffer of its own, so only the memory written is touched; gives the first byte that is
// not UTF-8. With releasable (bytes' own memory, writable), the bytes already read are wiped and given
// back a mebibyte at a time, and released says how far. One function for both roads, so the sequence
// test is inlined in one loop.
std::optional<std::size_t> decodeInto(std::string_view bytes, std::u16string& text, char* releasable,
                                      std::size_t& released) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::array<char16_t, 4096> buffer; // written before it is read
    const ScopedWipe wipeBuffer(buffer);
    std::size_t used = 0;
    const auto flush = [&]() noexcept {
        text.append(buffer.data(), used); // within the room reserved, so nothing is reallocated
        used = 0;
    };
    constexpr std::size_t Piece = std::size_t{1} << 20;
    std::size_t pieceStart = 0;
    std::size_t i = 0;
    std::optional<std::size_t> badByte;
    while (i < n) {
        if (i - pieceStart >= Piece) {
            if (releasable != nullptr) {
                wipeAndRelease(releasable, released, i);
                released = i;
            }
            pieceStart = i;
        }
        if (buffer.size() - used < 8) {
            flush();
        }
        // Runs of ASCII, eight bytes at a time, up to the end of the piece or of the buffer.
        const std::size_t asciiEnd = std::min(n, pieceStart + Piece);
        for (std::uint64_t eight = 0; asciiEnd - i >= 8 && buffer.size() - used >= 8; i += 8, used += 8) {
            std::memcpy(&eight, p + i, 8);
            if ((eight & 0x8080808080808080U) != 0) {
                break;
            }
            std::copy_n(p + i, 8, buffer.data() + used);
        }
        if (i == n) {
            break;
        }
        if (buffer.size() - used < 2) {
            flush();
        }
        const std::size_t length = sequenceLength(p, i, n);
        if (length == 0) {
            badByte = i;
            break;
        }
        // The code point's bits: 7 of a single byte, then 5, 4 or 3 of the lead and 6 of each of the rest.
        char32_t c = length == 1 ? p[i] : p[i] & (0x7FU >> length);
        for (std::size_t k = 1; k < length; ++k) {
            c = c << 6 | (p[i + k] & 0x3FU);
        }
        if (c < 0x10000) {
            buffer[used++] = static_cast<char16_t>(c);
        } else {
            buffer[used++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            buffer[used++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        i += length;
    }
    flush();
    return badByte;
}

// Keeps result's text, or, when the bytes were bad, wipes what was written.
void settle(DecodedText& result) noexcept
{
    if (result.badByte) {
        wipeText(result.text);
        result.text.clear();
    }
}

// The code units of bytes in the byte order given, as they are (a surrogate without its partner too); an
// odd last byte is left out. Throws std::bad_alloc.
std::u16string utf16Units(std::string_view bytes, FileEncoding byteOrder)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = utf16Unit(p[2 * i], p[2 * i + 1], byteOrder);
    }
    return units;
}

} // namespace

std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at) noexcept
{
    return sequenceLength(reinterpret_cast<const unsigned char*>(bytes.data()), at, bytes.size());
}

DecodedText decodeUtf8(std::string_view bytes)
{
    DecodedText result;
    result.text.reserve(bytes.size()); // no more code units than bytes
    std::size_t released = 0;
    result.badByte = decodeInto(bytes, result.text, nullptr, released);
    settle(result);
    return result;
}

DecodedText decodeUtf8Releasing(std::string& bytes)
{
    char* data = bytes.data();
    DecodedText result;
    // No more code units than bytes; the memory beyond those written is never touched.
    result.text.reserve(bytes.size());
    std::size_t released = 0; // bytes before this are wiped and given back
    result.badByte = decodeInto(bytes, result.text, data, released);
    settle(result);
    // Wiped to the end; the pages already given back are not touched again.
    secureWipe(data + released, bytes.size() - released);
    std::string().swap(bytes); // its memory goes back now
    return result;
}

std::string shownAsUtf8(std::string_view bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes, i);
        shown += length == 0 ? std::string_view("\xEF\xBF\xBD") : bytes.substr(i, length);
        i += std::max<std::size_t>(length, 1);
    }
    return shown;
}

ByteOrderMark byteOrderMark(std::string_view start) noexcept
{
    if (start.starts_with("\xEF\xBB\xBF")) {
        return {FileEncoding::Utf8, 3};
    }
    if (start.starts_with("\xFF\xFE")) {
        return {FileEncoding::Utf16le, 2};
    }
    if (start.starts_with("\xFE\xFF")) {
        return {FileEncoding::Utf16be, 2};
    }
    return {};
}

bool mayBecomeByteOrderMark(std::string_view start) noexcept
{
    for (const std::string_view mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
        if (start.size() < mark.size() && mark.starts_with(start)) {
            return true;
        }
    }
    return false;
}

DecodedText decodeUtf16(std::string_view bytes, FileEncoding byteOrder)
{
    std::u16string units = utf16Units(bytes, byteOrder);
    const ScopedWipe wipeUnits(units);
    DecodedText result;
    if (const std::optional<std::size_t> unpaired = firstUnpairedSurrogate(units)) {
        result.badByte = 2 * *unpaired;
    } else if (bytes.size() % 2 != 0) {
        result.badByte = bytes.size() - 1;
    } else {
        result.text = units;
    }
    return result;
}

std::optional<std::size_t> firstUnpairedSurrogate(std::u16string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            ++i;
        } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> encodeUtf8(std::u16string_view text)
{
    // The size first, so the bytes are written into one buffer that is never copied.
    std::size_t size = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            size += 4;
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            return std::nullopt;
        } else {
            size += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        }
    }
    // Made in place and returned by name, so a short text's bytes are not moved, leaving a copy behind.
    std::optional<std::string> bytes(std::in_place, size, '\0');
    char* out = bytes->data();
    const auto put = [&out](unsigned value) { *out++ = static_cast<char>(value); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (isHighSurrogate(text[i])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00U);
        }
        // 7 bits in one byte; else a lead of 5, 4 or 3 bits and 6 bits in each continuation byte.
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | c >> 6);
            put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | c >> 12);
            put(0x80 | (c >> 6 & 0x3F));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | c >> 18);
            put(0x80 | (c >> 12 & 0x3F));
            put(0x80 | (c >> 6 & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

std::u16string fromUtf16le(std::string_view bytes)
{
    std::u16string text(bytes.size() / 2, u'\0');
    hextext::readImage(reinterpret_cast<const Byte*>(bytes.data()), text.size(), text.data());
    return text;
}

std::optional<std::u16string> withCrLf(std::u16string_view text)
{
    std::size_t bareLineFeeds = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            ++bareLineFeeds;
        }
    }
    if (bareLineFeeds == 0) {
        return std::nullopt;
    }
    std::u16string result;
    result.reserve(text.size() + bareLineFeeds);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            result += u'\r';
        }
        result += text[i];
    }
    return result;
}

} // namespace zentrax::cli
