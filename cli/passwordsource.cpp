// SPDX-License-Identifier: MIT
#include "cli/passwordsource.h"

#include "cipher/wipe.h"
#include "cli/fileinput.h"
#include "cli/textencoding.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zentrax::cli {

namespace {

ObtainedPassword refused(std::string why)
{
    return {{}, std::move(why)};
}

ObtainedPassword nonEmpty(SecretText password, const std::string& source)
{
    if (password.empty()) {
        return refused("the password from " + source + " is empty; an empty password is refused");
    }
    return {std::move(password), {}};
}

// The password in bytes from source; refused when they are not UTF-8 or there are none. offset is where
// bytes begin in what source holds, for the place of a bad byte.
ObtainedPassword decodePassword(std::string_view bytes, const std::string& source, std::size_t offset = 0)
{
    DecodedText decoded = decodeUtf8(bytes);
    SecretText password(std::move(decoded.text)); // what was decoded before a bad byte is wiped too
    if (decoded.badByte) {
        return refused("the password from " + source + " is not valid UTF-8 at byte " +
                       std::to_string(*decoded.badByte + offset) + "; it must be UTF-8 text");
    }
    return nonEmpty(std::move(password), source);
}

// What was read of the password file: its byte-order mark, if any, and its first line up to the line
// break, or all of the file when it has none.
struct FirstLine
{
    SecretBytes bytes; // the mark and the line
    ByteOrderMark mark;
    bool readError = false;
    bool tooLong = false; // more than MaxPasswordLine bytes come before a line break or the end

    [[nodiscard]] std::size_t size() const noexcept { return bytes.size(); }
    [[nodiscard]] std::string_view line() const noexcept { return bytesOf(bytes).substr(mark.size); }
};

// The offset of the first CR or LF at or after from (a whole code unit of the encoding, for UTF-16 from
// is a unit's first byte), or npos when there is none.
std::size_t lineBreak(std::string_view bytes, FileEncoding encoding, std::size_t from) noexcept
{
    if (encoding == FileEncoding::Utf8) {
        return bytes.find_first_of("\r\n", from);
    }
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
        const char16_t unit =
            utf16Unit(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1]), encoding);
        if (unit == u'\n' || unit == u'\r') {
            return i;
        }
    }
    return std::string_view::npos;
}

// Reads the file's byte-order mark and first line. The line break is looked for once the first bytes
// show the encoding (once they can no longer be the beginning of a mark), in whole code units after the
// mark. Reading stops at the break, so the rest of the file is never held.
FirstLine readFirstLine(FileInput& file)
{
    FirstLine read;
    bool encodingKnown = false;
    std::size_t searched = 0; // the bytes before this hold no line break
    char block[64 * 1024];
    const ScopedWipe wipeBlock(block);
    for (;;) {
        const std::int64_t got = file.read(block, static_cast<std::int64_t>(sizeof block));
        if (got < 0) {
            read.readError = true;
            return read;
        }
        read.bytes.append({block, static_cast<std::size_t>(got)});
        if (!encodingKnown && (got == 0 || !mayBecomeByteOrderMark(bytesOf(read.bytes)))) {
            read.mark = byteOrderMark(bytesOf(read.bytes));
            encodingKnown = true;
            searched = read.mark.size;
        }
        if (encodingKnown) {
            const std::size_t end = lineBreak(bytesOf(read.bytes), read.mark.encoding, searched);
            if (end != std::string_view::npos) {
                read.bytes.truncate(end); // the break and later lines go
                read.tooLong = end - read.mark.size > MaxPasswordLine;
                return read;
            }
            const std::size_t unit = read.mark.encoding == FileEncoding::Utf8 ? 1 : 2;
            searched = read.size() - (read.size() - read.mark.size) % unit;
        }
        if (read.size() - read.mark.size > MaxPasswordLine) {
            read.tooLong = true;
            return read;
        }
        if (got == 0) {
            return read;
        }
    }
}

ObtainedPassword passwordFromFile(const NamedFile& file)
{
    const std::string& name = file.name;
    FileInput input(file);
    if (!input.isOpen()) {
        return refused("cannot open the password file '" + name + "': " + input.errorString());
    }
    // Told before a byte is read: a read would take the text's first bytes, or show the password typed.
    switch (input.kind()) {
    case FileInput::Kind::StandardInput:
        return refused("the password file '" + name +
                       "' is standard input, which holds the text; give the password in a file of its own, in "
                       "ZENTRAX_PASSWORD or at the prompt");
    case FileInput::Kind::Terminal:
        return refused("the password file '" + name +
                       "' is a terminal, which shows the password as it is typed; without --password-file the "
                       "prompt reads the terminal with echo off");
    case FileInput::Kind::Other:
        break;
    }
    const FirstLine read = readFirstLine(input);
    if (read.readError) {
        return refused("cannot read the password file '" + name + "': " + input.errorString());
    }
    if (read.tooLong) {
        return refused("the first line of the password file '" + name + "' is longer than " +
                       std::to_string(MaxPasswordLine) +
                       " bytes; the password is that line, so is this the right file?");
    }
    const std::string source = "the file '" + name + "'";
    if (read.mark.encoding == FileEncoding::Utf8) {
        return decodePassword(read.line(), source, read.mark.size);
    }
    DecodedText decoded = decodeUtf16(read.line(), read.mark.encoding);
    SecretText password(std::move(decoded.text));
    if (decoded.badByte) {
        return refused("the password from " + source + " is not valid UTF-16 at byte " +
                       std::to_string(*decoded.badByte + read.mark.size) +
                       "; after a UTF-16 byte-order mark it must be UTF-16 text");
    }
    return nonEmpty(std::move(password), source);
}

} // namespace

ObtainedPassword obtainPassword(const PasswordSources& sources)
{
    if (sources.file) {
        return passwordFromFile(*sources.file);
    }
    if (sources.variable) {
        return decodePassword(bytesOf(*sources.variable), "ZENTRAX_PASSWORD");
    }
    const std::optional<SecretBytes> typed = sources.askOnTerminal ? sources.askOnTerminal() : std::nullopt;
    if (!typed) {
        return refused("no password: there is no terminal to ask on; use --password-file FILE or set ZENTRAX_PASSWORD");
    }
    return decodePassword(bytesOf(*typed), "the terminal");
}

} // namespace zentrax::cli
