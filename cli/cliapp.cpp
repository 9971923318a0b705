// SPDX-License-Identifier: MIT
#include "cliapp.h"

#include "aes.h"
#include "hextext.h"
#include "modaes.h"
#include "passwordsource.h"
#include "textencoding.h"
#include "wipe.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <optional>
#include <span>
#include <string_view>

#include <utility>

namespace zentrax::cli {

namespace {

using namespace Qt::Literals::StringLiterals;

enum class Command
{
    Encrypt,
    Decrypt,
};

struct Options
{
    Command command = Command::Encrypt;
    std::optional<NamedFile> passwordFile;
    std::optional<QString> outputFile;
    bool utf16le = false;
    bool crlf = false;
};

// Read after the options in --help.
constexpr QStringView HelpEpilogue = uR"(
The ciphertext text is ASCII whatever the text's encoding: encrypt writes capital hexadecimal digits,
64 to a 32-byte block; decrypt reads them in either case, ignores white space before and after them,
and refuses anything else around or inside them.

The password is never taken from the command line. It comes from --password-file FILE, else from the
environment variable ZENTRAX_PASSWORD (UTF-8), else from a prompt on the terminal with echo off.

Examples:
  printf 'Hello' | zentrax-cli encrypt --password-file key.txt | zentrax-cli decrypt --password-file key.txt
  ZENTRAX_PASSWORD="$secret" zentrax-cli decrypt < notes.hex > notes.txt

With -o FILE the result replaces FILE only once it is complete; a failure leaves FILE as it was.

Exit status: 0 done; 1 the password is wrong ("[AES] Invalid password."); 2 anything else refused,
with a line on standard error saying why. Every check comes before the first byte of output; a
failure to write it after that ends with 2 and "the output is incomplete".
)";

RunResult refuse(const QString& what)
{
    return {Refused, u"zentrax-cli: "_s + what + u'\n'};
}

bool isHexDigit(char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A byte named so a reader can find it: 'x' when printable, 0x.. otherwise.
QString describeByte(char c)
{
    const auto value = static_cast<unsigned char>(c);
    if (value > 0x20 && value < 0x7F) {
        return u"'"_s + QChar(static_cast<char16_t>(value)) + u"'"_s;
    }
    return u"0x"_s + QString::number(value, 16).toUpper().rightJustified(2, u'0');
}

// Either the options to go on with, or the whole result (help, version, a usage error).
struct Parsed
{
    std::optional<Options> options;
    RunResult result;
    QByteArray shown; // the help or the version, for standard output
};

// The bytes of the last --password-file value, found where the parser takes it from: the argument
// after "--password-file", or the rest of "--password-file=...", neither after "--". Empty when the
// native arguments do not match the decoded ones one for one.
QByteArray nativePasswordFile(const QStringList& arguments, const std::vector<QByteArray>& native)
{
    constexpr QStringView Option = u"--password-file";
    constexpr QStringView OptionWithValue = u"--password-file=";
    QByteArray found;
    if (native.size() != static_cast<std::size_t>(arguments.size())) {
        return found;
    }
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != u"--"_s; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (arguments[i] == Option && i + 1 < arguments.size()) {
            found = native[at + 1];
            ++i;
        } else if (arguments[i].startsWith(OptionWithValue)) {
            found = native[at].mid(OptionWithValue.size());
        }
    }
    return found;
}

Parsed parseCommandLine(const QStringList& arguments, const std::vector<QByteArray>& nativeArguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Encrypts text with a password into ZeNTRaX ciphertext text, or decrypts such text, exactly as the ZeNTRaX\n"
        u"window does.\n"
        u"\n"
        u"  encrypt  reads the text from standard input, writes its ciphertext text and a line feed\n"
        u"  decrypt  reads ciphertext text from standard input, writes the text it came from"_s);
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Shows this help."_s);
    const QCommandLineOption version({u"v"_s, u"version"_s}, u"Shows the version."_s);
    const QCommandLineOption passwordFile(u"password-file"_s,
                                          u"Takes the password from the first line of FILE (UTF-8)."_s, u"FILE"_s);
    const QCommandLineOption utf16le(u"utf16le"_s,
                                     u"The text (what encrypt reads, what decrypt writes) is raw UTF-16LE "
                                     u"bytes instead of UTF-8."_s);
    const QCommandLineOption crlf(u"crlf"_s, u"encrypt: first turns each line feed not after a carriage return into "
                                             u"CR LF, as the window's text box holds line breaks."_s);
    const QCommandLineOption output({u"o"_s, u"output"_s},
                                    u"Writes the result to FILE instead of standard output: to a new file beside it, "
                                    u"which replaces FILE only once complete, so a failure leaves FILE as it was."_s,
                                    u"FILE"_s);
    parser.addOptions({help, version, passwordFile, output, utf16le, crlf});
    parser.addPositionalArgument(u"command"_s, u"encrypt or decrypt."_s, u"encrypt|decrypt"_s);

    const QString tryHelp = u"; see zentrax-cli --help"_s;
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.contains(u"password"_s) || unknown.contains(u"p"_s)) {
            return {std::nullopt,
                    refuse(u"the password is never taken from the command line (others can read it "
                           u"there); use --password-file FILE or ZENTRAX_PASSWORD"_s),
                    {}};
        }
        QString error = parser.errorText();
        if (error.endsWith(u'.')) {
            error.chop(1);
        }
        return {std::nullopt, refuse(error + tryHelp), {}};
    }
    if (parser.isSet(help)) {
        return {std::nullopt, {Done, {}}, (parser.helpText() + HelpEpilogue.toString()).toUtf8()};
    }
    if (parser.isSet(version)) {
        return {std::nullopt, {Done, {}}, QByteArrayLiteral("zentrax-cli " ZENTRAX_VERSION_TEXT "\n")};
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        return {std::nullopt,
                refuse(u"no command given; use 'zentrax-cli encrypt' or 'zentrax-cli decrypt'"_s + tryHelp),
                {}};
    }
    if (positional.size() > 1) {
        return {std::nullopt,
                refuse(u"one command only, but '%1' follows '%2'"_s.arg(positional[1], positional[0]) + tryHelp),
                {}};
    }
    Options options;
    if (positional[0] == u"encrypt"_s) {
        options.command = Command::Encrypt;
    } else if (positional[0] == u"decrypt"_s) {
        options.command = Command::Decrypt;
    } else {
        return {std::nullopt, refuse(u"unknown command '%1'; use encrypt or decrypt"_s.arg(positional[0])), {}};
    }
    options.utf16le = parser.isSet(utf16le);
    options.crlf = parser.isSet(crlf);
    if (options.crlf && options.command == Command::Decrypt) {
        return {std::nullopt,
                refuse(u"--crlf is for encrypt only; decrypt writes the line breaks that were encrypted"_s),
                {}};
    }
    if (parser.isSet(passwordFile)) {
        options.passwordFile = NamedFile{parser.value(passwordFile), nativePasswordFile(arguments, nativeArguments)};
    }
    if (parser.isSet(output)) {
        options.outputFile = parser.value(output);
    }
    return {options, {}, {}};
}

// Where the result goes. Standard output takes each piece as it is made. The file of -o is written to
// a new file beside it (QSaveFile, which follows a symbolic link to its target) that takes the file's
// name only once the result is complete, so a failure leaves an existing file as it was and no file
// half written under its name. A name that is not a file (a device, a pipe) is written directly, as
// standard output is: renaming a file onto it would replace it.
class Output
{
public:
    Output(const Environment& environment, const std::optional<QString>& path)
        : m_environment(environment), m_path(path.value_or(QString()))
    {
        if (!path) {
            return;
        }
        const QFileInfo info(*path);
        if (info.exists() && !info.isFile() && !info.isDir()) {
            m_direct.emplace(*path);
        } else {
            m_saved.emplace(*path);
        }
    }

    // Opens the file, or the new file beside it; the refusal when it cannot be.
    [[nodiscard]] std::optional<RunResult> open()
    {
        // Unbuffered: the pieces are large, and plaintext is not left in a buffer of the file's own.
        QFileDevice* file = device();
        if (file != nullptr && !file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            return refuse(u"cannot write '%1': %2"_s.arg(m_path, file->errorString()));
        }
        return std::nullopt;
    }

    // Writes one piece; false once a piece could not be written in full, which failure() then explains.
    [[nodiscard]] bool write(QByteArrayView bytes)
    {
        if (m_failed) {
            return false;
        }
        qsizetype written = 0;
        if (QFileDevice* file = device()) {
            // A short write is retried, so a failure comes with the system's reason.
            for (qint64 n = 0; written < bytes.size(); written += n) {
                n = file->write(bytes.data() + written, bytes.size() - written);
                if (n <= 0) {
                    break;
                }
            }
        } else if (m_environment.writeOutput) {
            written = m_environment.writeOutput(bytes, m_reason);
        }
        m_failed = written != bytes.size();
        m_begun = m_begun || written > 0;
        return !m_failed;
    }

    // Gives the file its name once the whole result is written: the command's result, or the failure
    // when the result or its name could not be written.
    [[nodiscard]] RunResult finish()
    {
        if (m_saved && !m_failed && !m_saved->commit()) {
            m_failed = true;
        }
        return m_failed ? failure() : RunResult{Done, {}};
    }

    // The refusal of a command that ran out of memory: the file of -o is left as it was.
    [[nodiscard]] RunResult memoryRanOut()
    {
        if (m_saved) {
            m_saved->cancelWriting();
            return refuse(u"memory ran out; '%1' was left as it was"_s.arg(m_path));
        }
        return refuse(u"memory ran out"_s + (m_begun ? u"; the output is incomplete"_s : QString()));
    }

    [[nodiscard]] RunResult failure()
    {
        if (m_saved) {
            const QString reason = m_saved->errorString();
            m_saved->cancelWriting();
            return refuse(u"cannot write '%1': %2; it was left as it was"_s.arg(m_path, reason));
        }
        const QString incomplete = m_begun ? u"; the output is incomplete"_s : QString();
        if (m_direct) {
            return refuse(u"cannot write '%1': %2"_s.arg(m_path, m_direct->errorString()) + incomplete);
        }
        const QString reason = m_reason.isEmpty() ? QString() : u": "_s + m_reason;
        return refuse(u"cannot write standard output"_s + reason + incomplete);
    }

private:
    [[nodiscard]] QFileDevice* device() noexcept
    {
        if (m_saved) {
            return &*m_saved;
        }
        return m_direct ? &*m_direct : nullptr;
    }

    const Environment& m_environment;
    QString m_path;
    std::optional<QSaveFile> m_saved;
    std::optional<QFile> m_direct;
    QString m_reason;
    bool m_begun = false;
    bool m_failed = false;
};

// Counts standard input as it comes in against what the ciphertext format can hold. For encrypt that is
// the text's UTF-16LE image: two bytes for each byte that starts a UTF-8 sequence, two more for a
// four-byte sequence, which is a surrogate pair (bytes that are not UTF-8 are refused later anyway);
// with --utf16le the bytes themselves. For decrypt, the bytes.
class InputMeter
{
public:
    explicit InputMeter(const Options& options) noexcept : m_options(options) {}

    // Counts block; false once the input has passed the bound.
    [[nodiscard]] bool add(QByteArrayView block) noexcept
    {
        if (m_options.command == Command::Decrypt || m_options.utf16le) {
            m_count += block.size();
        } else {
            for (const char c : block) {
                const auto b = static_cast<unsigned char>(c);
                m_count += ((b & 0xC0) != 0x80 ? 2 : 0) + (b >= 0xF0 ? 2 : 0);
            }
        }
        return m_count <= bound();
    }

    [[nodiscard]] QString refusal() const
    {
        if (m_options.command == Command::Decrypt) {
            return u"standard input is longer than %1 bytes, more than the longest ciphertext text (%2 digits) "
                   u"with white space around it"_s.arg(bound())
                       .arg(MaxCiphertextDigits);
        }
        return u"the text is too long to encrypt: its UTF-16LE form passes %1 bytes, the most the ciphertext "
               u"format holds; split it into smaller texts"_s.arg(MaxMessageBytes);
    }

private:
    [[nodiscard]] qsizetype bound() const noexcept
    {
        return m_options.command == Command::Decrypt ? MaxCiphertextDigits + MaxSurroundingWhiteSpace : MaxMessageBytes;
    }

    const Options& m_options;
    qsizetype m_count = 0;
};

// A text's UTF-16LE byte image: its own memory on a little-endian processor, else a copy in storage.
std::span<const Byte> imageOf(const QString& text, QByteArray& storage)
{
    if constexpr (std::endian::native == std::endian::little) {
        return {reinterpret_cast<const Byte*>(text.utf16()), 2 * static_cast<std::size_t>(text.size())};
    } else {
        storage = toUtf16le(codeUnits(text));
        return {reinterpret_cast<const Byte*>(storage.constData()), static_cast<std::size_t>(storage.size())};
    }
}

// The input is released as soon as the text is decoded from it, so a large text is held once.
RunResult encrypt(const Options& options, QByteArray& input, const QString& password, Output& output)
{
    if (input.isEmpty()) {
        return refuse(u"standard input is empty, so there is no text to encrypt; pipe or redirect the text in"_s);
    }
    if (options.utf16le && input.size() % 2 != 0) {
        return refuse(u"standard input has an odd number of bytes (%1), so it is not UTF-16LE; leave out --utf16le "
                      u"for UTF-8 text"_s.arg(input.size()));
    }
    QString text;
    QByteArray converted;
    const ScopedTextWipe wipePlaintext(text);
    const ScopedTextWipe wipeConverted(converted);
    // The raw UTF-16LE input is the byte image itself.
    std::span<const Byte> image(reinterpret_cast<const Byte*>(input.constData()),
                                static_cast<std::size_t>(input.size()));
    if (!options.utf16le || options.crlf) {
        if (options.utf16le) {
            text = fromUtf16le(input);
            wipeText(input);
            input.clear();
        } else {
            DecodedText decoded = decodeUtf8Releasing(input);
            if (decoded.badByte) {
                return refuse(u"standard input is not valid UTF-8 at byte %1; use --utf16le for raw UTF-16LE"_s.arg(
                    *decoded.badByte));
            }
            text = std::move(decoded.text);
        }
        if (options.crlf) {
            QString withBreaks = withCrLf(text);
            if (withBreaks.size() != text.size()) {
                wipeText(text); // otherwise the two share one buffer
            }
            text = std::move(withBreaks);
        }
        image = imageOf(text, converted);
    }

    const modAES::Written written = modAES::EncryptImageToHex(
        image, codeUnits(password), [&output](std::string_view digits) { return output.write(digits); });
    if (written == modAES::Written::NotEncrypted) {
        return refuse(u"the text is too long to encrypt; split it into smaller texts"_s);
    }
    if (written == modAES::Written::Stopped || !output.write("\n")) {
        return output.failure();
    }
    return output.finish();
}

// Decrypt's input read into bytes: the digits without the ASCII white space around them, written as
// the bytes they stand for into the memory of a text, where they are then decrypted in place. Anything
// that is not one run of an even number of hexadecimal digits is refused with the reason.
struct CiphertextBytes
{
    QString memory; // bytes 0 to size - 1 are the ciphertext
    std::size_t size = 0;
    QString refusal; // set when the input is refused
};

CiphertextBytes ciphertextBytes(const QByteArray& input)
{
    qsizetype begin = 0;
    qsizetype end = input.size();
    while (begin < end && hextext::isWhiteSpace(static_cast<unsigned char>(input[begin]))) {
        ++begin;
    }
    while (end > begin && hextext::isWhiteSpace(static_cast<unsigned char>(input[end - 1]))) {
        --end;
    }
    if (begin == end) {
        return {{}, 0, u"standard input holds no ciphertext text; pipe or redirect the digits encrypt wrote"_s};
    }
    const auto count = static_cast<std::size_t>(end - begin);
    CiphertextBytes result{QString(static_cast<qsizetype>((count / 2 + 1) / 2), Qt::Uninitialized), count / 2, {}};
    const std::string_view digits(input.constData() + begin, count);
    // The first character that is not a digit lies in the first pair that does not read, or is the
    // odd one at the end.
    const std::size_t read = hextext::readDigits(digits, reinterpret_cast<Byte*>(result.memory.data()));
    for (std::size_t i = 2 * read; i < count; ++i) {
        const qsizetype at = begin + static_cast<qsizetype>(i);
        if (hextext::isWhiteSpace(static_cast<unsigned char>(input[at]))) {
            return {{},
                    0,
                    u"white space inside the ciphertext text at byte %1; it must be one unbroken run of "
                    u"hexadecimal digits"_s.arg(at)};
        }
        if (!isHexDigit(input[at])) {
            return {{},
                    0,
                    u"byte %1 of standard input (%2) is not a hexadecimal digit; the ciphertext text holds 0-9 "
                    u"and A-F only"_s.arg(at)
                        .arg(describeByte(input[at]))};
        }
    }
    if (count % 2 != 0) {
        return {{},
                0,
                u"the ciphertext text has an odd number of digits (%1), so its last one makes no byte; was it cut "
                u"short?"_s.arg(count)};
    }
    return result;
}

// Writes text in pieces of at most a mebibyte of output, as UTF-16LE or UTF-8; a UTF-8 piece never
// ends between the two halves of a surrogate pair.
bool writeText(QStringView text, bool utf16le, Output& output)
{
    constexpr qsizetype Units = qsizetype{1} << 19;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype size = std::min(Units, text.size() - at);
        if (at + size < text.size() && text[at + size - 1].isHighSurrogate()) {
            --size;
        }
        const QStringView piece = text.mid(at, size);
        bool written = false;
        if (std::endian::native == std::endian::little && utf16le) {
            written = output.write({reinterpret_cast<const char*>(piece.utf16()), 2 * piece.size()});
        } else {
            const std::u16string_view units(piece.utf16(), static_cast<std::size_t>(piece.size()));
            QByteArray bytes = utf16le ? toUtf16le(units) : encodeUtf8(units).value_or(QByteArray());
            written = output.write(bytes);
            wipeText(bytes);
        }
        if (!written) {
            return false;
        }
        at += size;
    }
    return true;
}

// The input is released once its digits are read; the text is decrypted where the bytes were read to.
RunResult decrypt(const Options& options, QByteArray& input, const QString& password, Output& output)
{
    CiphertextBytes ciphertext = ciphertextBytes(input);
    if (!ciphertext.refusal.isEmpty()) {
        return refuse(ciphertext.refusal);
    }
    input.clear();
    const ScopedTextWipe wipePlaintext(ciphertext.memory);
    auto* bytes = reinterpret_cast<Byte*>(ciphertext.memory.data());
    const std::size_t length = modAES::DecryptImageInPlace({bytes, ciphertext.size}, codeUnits(password));
    // A one-byte message makes no code unit, so no text: the window shows the invalid-password box.
    const auto units = static_cast<qsizetype>(length / 2);
    if (units == 0) {
        return {WrongPassword, QString::fromUtf16(modAES::InvalidPasswordPrompt.data(),
                                                  static_cast<qsizetype>(modAES::InvalidPasswordPrompt.size())) +
                                   u'\n'};
    }
    if constexpr (std::endian::native == std::endian::big) {
        // The decrypted bytes are the text's UTF-16LE image; make them its code units.
        for (QChar& unit : ciphertext.memory) {
            unit = QChar(static_cast<char16_t>(unit.unicode() >> 8 | unit.unicode() << 8));
        }
    }
    const QStringView text = QStringView(ciphertext.memory).mid(AES::MessageOffset / 2, units);
    if (!options.utf16le) {
        if (const std::optional<std::size_t> unpaired =
                firstUnpairedSurrogate({text.utf16(), static_cast<std::size_t>(text.size())})) {
            return refuse(u"the decrypted text holds an unpaired surrogate (code unit %1), which UTF-8 cannot carry; "
                          u"use --utf16le for its raw UTF-16LE bytes"_s.arg(*unpaired));
        }
    }
    if (!writeText(text, options.utf16le, output)) {
        return output.failure();
    }
    return output.finish();
}

} // namespace

RunResult run(const QStringList& arguments, const Environment& environment)
{
    Parsed parsed = parseCommandLine(arguments, environment.nativeArguments);
    if (!parsed.options) {
        if (!parsed.shown.isEmpty()) {
            Output output(environment, std::nullopt);
            if (!output.write(parsed.shown)) {
                return output.failure();
            }
        }
        return std::move(parsed.result);
    }
    const Options& options = *parsed.options;

    // The output file is made first, so a name that cannot be written is refused before a password is
    // asked for or the input read.
    Output output(environment, options.outputFile);
    if (std::optional<RunResult> refusal = output.open()) {
        return std::move(*refusal);
    }

    try {
        ObtainedPassword obtained =
            obtainPassword({options.passwordFile, environment.passwordVariable, environment.askPassword});
        const QString& password = obtained.password;
        const ScopedTextWipe wipePassword(obtained.password);
        if (!obtained.refusal.isEmpty()) {
            return refuse(obtained.refusal);
        }

        // The input holds the plaintext when encrypting.
        QByteArray input;
        const ScopedTextWipe wipeInput(input);
        InputMeter meter(options);
        const InputRead read = environment.readInput
                                   ? environment.readInput(input, [&meter](QByteArrayView b) { return meter.add(b); })
                                   : InputRead::Failed;
        if (read == InputRead::Failed) {
            return refuse(u"cannot read standard input"_s);
        }
        if (read == InputRead::Stopped) {
            return refuse(meter.refusal());
        }
        return options.command == Command::Encrypt ? encrypt(options, input, password, output)
                                                   : decrypt(options, input, password, output);
    } catch (const std::bad_alloc&) {
        // Everything the command held is wiped and given back by now.
        return output.memoryRanOut();
    }
}

} // namespace zentrax::cli
