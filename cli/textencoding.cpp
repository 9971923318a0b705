// SPDX-License-Identifier: MIT
#include "cli/textencoding.h"

#include "cipher/wipe.h"
#include "codec/hextext.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zentrax::cli {

namespace {

bool isHighSurrogate(char16_t unit) noexcept
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) noexcept
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Qt's encoder holds no state between calls here: the whole text is always at hand, so a surrogate
// cut off by the end is an error, not a beginning kept for later. A leading U+FEFF is text too.
constexpr QStringConverter::Flags WholeText =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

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

} // namespace

std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at) noexcept
{
    return sequenceLength(reinterpret_cast<const unsigned char*>(bytes.data()), at, bytes.size());
}

namespace {

// Decodes bytes into out, which has room for as many code units as there are bytes, and gives the
// units written; badByte is set at the first byte that is not UTF-8. With releasable (bytes' own
// memory, writable), the bytes already read are wiped and given back a mebibyte at a time, and
// released says how far. One function for both roads, so the sequence test is inlined in one loop.
std::size_t decodeInto(QByteArrayView bytes, char16_t* out, std::optional<std::size_t>& badByte, char* releasable,
                       std::size_t& released) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto n = static_cast<std::size_t>(bytes.size());
    char16_t* const begin = out;
    constexpr std::size_t Piece = std::size_t{1} << 20;
    std::size_t pieceStart = 0;
    std::size_t i = 0;
    while (i < n) {
        if (i - pieceStart >= Piece) {
            if (releasable != nullptr) {
                wipeAndRelease(releasable, released, i);
                released = i;
            }
            pieceStart = i;
        }
        // Runs of ASCII, eight bytes at a time, up to the end of the piece.
        const std::size_t asciiEnd = std::min(n, pieceStart + Piece);
        for (std::uint64_t eight = 0; asciiEnd - i >= 8; i += 8, out += 8) {
            std::memcpy(&eight, p + i, 8);
            if ((eight & 0x8080808080808080U) != 0) {
                break;
            }
            std::copy_n(p + i, 8, out);
        }
        if (i == n) {
            break;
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
            *out++ = static_cast<char16_t>(c);
        } else {
            *out++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        i += length;
    }
    return static_cast<std::size_t>(out - begin);
}

// Gives result its text of units code units, or, when the bytes were bad, wipes what was written.
void settle(DecodedText& result, std::size_t units) noexcept
{
    if (result.badByte) {
        wipeText(result.text);
        result.text.clear();
    } else {
        result.text.truncate(static_cast<qsizetype>(units));
    }
}

} // namespace

DecodedText decodeUtf8(QByteArrayView bytes)
{
    DecodedText result;
    // No more code units than bytes.
    result.text = QString(bytes.size(), Qt::Uninitialized);
    std::size_t released = 0;
    const std::size_t units =
        decodeInto(bytes, reinterpret_cast<char16_t*>(result.text.data()), result.badByte, nullptr, released);
    settle(result, units);
    return result;
}

DecodedText decodeUtf8Releasing(QByteArray& bytes)
{
    char* data = bytes.data();
    DecodedText result;
    // No more code units than bytes; the pages beyond those written are never touched.
    result.text = QString(bytes.size(), Qt::Uninitialized);
    std::size_t released = 0; // bytes before this are wiped and given back
    const std::size_t units =
        decodeInto(bytes, reinterpret_cast<char16_t*>(result.text.data()), result.badByte, data, released);
    settle(result, units);
    // Wiped to the end; the pages already given back are not touched again.
    secureWipe(data + released, static_cast<std::size_t>(bytes.size()) - released);
    bytes.clear();
    return result;
}

ByteOrderMark byteOrderMark(QByteArrayView start) noexcept
{
    if (start.startsWith("\xEF\xBB\xBF")) {
        return {FileEncoding::Utf8, 3};
    }
    if (start.startsWith("\xFF\xFE")) {
        return {FileEncoding::Utf16le, 2};
    }
    if (start.startsWith("\xFE\xFF")) {
        return {FileEncoding::Utf16be, 2};
    }
    return {};
}

bool mayBecomeByteOrderMark(QByteArrayView start) noexcept
{
    for (const QByteArrayView mark :
         {QByteArrayView("\xEF\xBB\xBF"), QByteArrayView("\xFF\xFE"), QByteArrayView("\xFE\xFF")}) {
        if (start.size() < mark.size() && mark.startsWith(start)) {
            return true;
        }
    }
    return false;
}

std::u16string utf16Units(QByteArrayView bytes, FileEncoding byteOrder)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::u16string units(static_cast<std::size_t>(bytes.size() / 2), u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = utf16Unit(p[2 * i], p[2 * i + 1], byteOrder);
    }
    return units;
}

DecodedText decodeUtf16(QByteArrayView bytes, FileEncoding byteOrder)
{
    std::u16string units = utf16Units(bytes, byteOrder);
    const ScopedWipe wipeUnits(units);
    DecodedText result;
    if (const std::optional<std::size_t> unpaired = firstUnpairedSurrogate(units)) {
        result.badByte = 2 * *unpaired;
    } else if (bytes.size() % 2 != 0) {
        result.badByte = static_cast<std::size_t>(bytes.size() - 1);
    } else {
        result.text = QString::fromStdU16String(units);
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

std::optional<QByteArray> encodeUtf8(std::u16string_view text)
{
    QStringEncoder encoder(QStringConverter::Utf8, WholeText);
    QByteArray bytes = encoder.encode(QStringView(text.data(), static_cast<qsizetype>(text.size())));
    if (encoder.hasError()) {
        wipeText(bytes);
        return std::nullopt;
    }
    return bytes;
}

QString fromUtf16le(QByteArrayView bytes)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    hextext::readImage(reinterpret_cast<const Byte*>(bytes.data()), static_cast<std::size_t>(units),
                       reinterpret_cast<char16_t*>(text.data()));
    return text;
}

std::optional<QString> withCrLf(std::u16string_view text)
{
    qsizetype bareLineFeeds = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            ++bareLineFeeds;
        }
    }
    if (bareLineFeeds == 0) {
        return std::nullopt;
    }
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()) + bareLineFeeds);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            result += u'\r';
        }
        result += text[i];
    }
    return result;
}

void crLfToLf(std::u16string& text) noexcept
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
            text[kept++] = text[i];
        }
    }
    secureWipe(text.data() + kept, (text.size() - kept) * sizeof(char16_t)); // the units that moved down
    text.resize(kept);
}

} // namespace zentrax::cli
