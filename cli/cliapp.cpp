// SPDX-License-Identifier: MIT
#include "cliapp.h"

#include "modaes.h"
#include "passwordsource.h"
#include "textencoding.h"
#include "wipe.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <string>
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

Exit status: 0 done; 1 the password is wrong ("[AES] Invalid password."); 2 anything else refused,
with a line on standard error saying why.
)";

RunResult refuse(const QString& what)
{
    return {Refused, {}, u"zentrax-cli: "_s + what + u'\n'};
}

bool isAsciiWhiteSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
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

// DecryptFromHex's message box in a front end without a window: it shows nothing and notes that the
// invalid-password message was raised, which decrypt turns into its exit status and line.
class SilentMessageBox : public modAES::MessageBox
{
public:
    void information(std::u16string_view, std::u16string_view) noexcept override { m_shown = true; }
    [[nodiscard]] bool shown() const noexcept { return m_shown; }

private:
    bool m_shown = false;
};

// Either the options to go on with, or the whole result (help, version, a usage error).
struct Parsed
{
    std::optional<Options> options;
    RunResult result;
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
    parser.addOptions({help, version, passwordFile, utf16le, crlf});
    parser.addPositionalArgument(u"command"_s, u"encrypt or decrypt."_s, u"encrypt|decrypt"_s);

    const QString tryHelp = u"; see zentrax-cli --help"_s;
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.contains(u"password"_s) || unknown.contains(u"p"_s)) {
            return {std::nullopt, refuse(u"the password is never taken from the command line (others can read it "
                                         u"there); use --password-file FILE or ZENTRAX_PASSWORD"_s)};
        }
        QString error = parser.errorText();
        if (error.endsWith(u'.')) {
            error.chop(1);
        }
        return {std::nullopt, refuse(error + tryHelp)};
    }
    if (parser.isSet(help)) {
        return {std::nullopt, {Done, (parser.helpText() + HelpEpilogue.toString()).toUtf8(), {}}};
    }
    if (parser.isSet(version)) {
        return {std::nullopt, {Done, QByteArrayLiteral("zentrax-cli " ZENTRAX_VERSION_TEXT "\n"), {}}};
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        return {std::nullopt,
                refuse(u"no command given; use 'zentrax-cli encrypt' or 'zentrax-cli decrypt'"_s + tryHelp)};
    }
    if (positional.size() > 1) {
        return {std::nullopt,
                refuse(u"one command only, but '%1' follows '%2'"_s.arg(positional[1], positional[0]) + tryHelp)};
    }
    Options options;
    if (positional[0] == u"encrypt"_s) {
        options.command = Command::Encrypt;
    } else if (positional[0] == u"decrypt"_s) {
        options.command = Command::Decrypt;
    } else {
        return {std::nullopt, refuse(u"unknown command '%1'; use encrypt or decrypt"_s.arg(positional[0]))};
    }
    options.utf16le = parser.isSet(utf16le);
    options.crlf = parser.isSet(crlf);
    if (options.crlf && options.command == Command::Decrypt) {
        return {std::nullopt,
                refuse(u"--crlf is for encrypt only; decrypt writes the line breaks that were encrypted"_s)};
    }
    if (parser.isSet(passwordFile)) {
        options.passwordFile = NamedFile{parser.value(passwordFile), nativePasswordFile(arguments, nativeArguments)};
    }
    return {options, {}};
}

RunResult encrypt(const Options& options, const QByteArray& input, const QString& password)
{
    if (input.isEmpty()) {
        return refuse(u"standard input is empty, so there is no text to encrypt; pipe or redirect the text in"_s);
    }
    QString text;
    const ScopedTextWipe wipePlaintext(text);
    if (options.utf16le) {
        if (input.size() % 2 != 0) {
            return refuse(u"standard input has an odd number of bytes (%1), so it is not UTF-16LE; leave out --utf16le "
                          u"for UTF-8 text"_s.arg(input.size()));
        }
        text = fromUtf16le(input);
    } else {
        DecodedText decoded = decodeUtf8(input);
        if (decoded.badByte) {
            return refuse(u"standard input is not valid UTF-8 at byte %1; use --utf16le for raw UTF-16LE"_s.arg(
                *decoded.badByte));
        }
        text = std::move(decoded.text);
    }
    if (options.crlf) {
        QString converted = withCrLf(text);
        if (converted.size() != text.size()) {
            wipeText(text); // otherwise the two share one buffer
        }
        text = std::move(converted);
    }

    const std::u16string digits = modAES::EncryptToHex(codeUnits(text), codeUnits(password));
    if (digits.empty()) {
        return refuse(u"the text is too long to encrypt (or memory ran out); split it into smaller texts"_s);
    }
    QByteArray out(static_cast<qsizetype>(digits.size() + 1), Qt::Uninitialized);
    char* p = out.data();
    for (const char16_t digit : digits) {
        *p++ = static_cast<char>(digit); // the codec writes 0-9 and A-F only
    }
    *p = '\n';
    return {Done, std::move(out), {}};
}

// The ciphertext digits of decrypt's input: ASCII white space around them is dropped, anything else
// that is not one run of an even number of hexadecimal digits is refused with the reason.
struct CiphertextDigits
{
    std::u16string digits;
    QString refusal; // set when the input is refused
};

CiphertextDigits ciphertextDigits(const QByteArray& input)
{
    qsizetype begin = 0;
    qsizetype end = input.size();
    while (begin < end && isAsciiWhiteSpace(input[begin])) {
        ++begin;
    }
    while (end > begin && isAsciiWhiteSpace(input[end - 1])) {
        --end;
    }
    if (begin == end) {
        return {{}, u"standard input holds no ciphertext text; pipe or redirect the digits encrypt wrote"_s};
    }
    for (qsizetype i = begin; i < end; ++i) {
        if (isAsciiWhiteSpace(input[i])) {
            return {{},
                    u"white space inside the ciphertext text at byte %1; it must be one unbroken run of "
                    u"hexadecimal digits"_s.arg(i)};
        }
        if (!isHexDigit(input[i])) {
            return {{},
                    u"byte %1 of standard input (%2) is not a hexadecimal digit; the ciphertext text holds 0-9 "
                    u"and A-F only"_s.arg(i)
                        .arg(describeByte(input[i]))};
        }
    }
    const qsizetype count = end - begin;
    if (count % 2 != 0) {
        return {{},
                u"the ciphertext text has an odd number of digits (%1), so its last one makes no byte; was it cut "
                u"short?"_s.arg(count)};
    }
    return {std::u16string(input.constData() + begin, input.constData() + end), {}};
}

RunResult decrypt(const Options& options, const QByteArray& input, const QString& password)
{
    const CiphertextDigits ciphertext = ciphertextDigits(input);
    if (!ciphertext.refusal.isEmpty()) {
        return refuse(ciphertext.refusal);
    }
    SilentMessageBox box;
    std::u16string text = modAES::DecryptFromHex(ciphertext.digits, codeUnits(password), box);
    const ScopedTextWipe wipePlaintext(text);
    if (box.shown()) {
        return {WrongPassword,
                {},
                QString::fromUtf16(modAES::InvalidPasswordPrompt.data(),
                                   static_cast<qsizetype>(modAES::InvalidPasswordPrompt.size())) +
                    u'\n'};
    }
    if (text.empty()) {
        return refuse(u"the ciphertext text could not be decrypted (memory ran out)"_s);
    }
    if (options.utf16le) {
        return {Done, toUtf16le(text), {}};
    }
    std::optional<QByteArray> bytes = encodeUtf8(text);
    if (!bytes) {
        return refuse(u"the decrypted text holds an unpaired surrogate (code unit %1), which UTF-8 cannot carry; use "
                      u"--utf16le for its raw UTF-16LE bytes"_s.arg(firstUnpairedSurrogate(text).value_or(0)));
    }
    return {Done, std::move(*bytes), {}};
}

} // namespace

RunResult run(const QStringList& arguments, const Environment& environment)
{
    Parsed parsed = parseCommandLine(arguments, environment.nativeArguments);
    if (!parsed.options) {
        return std::move(parsed.result);
    }
    const Options& options = *parsed.options;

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
    if (!environment.readInput || !environment.readInput(input)) {
        return refuse(u"cannot read standard input"_s);
    }
    return options.command == Command::Encrypt ? encrypt(options, input, password) : decrypt(options, input, password);
}

} // namespace zentrax::cli
