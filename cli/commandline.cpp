// SPDX-License-Identifier: MIT
#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace zentrax::cli {

namespace {

using namespace Qt::Literals::StringLiterals;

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

} // namespace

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

} // namespace zentrax::cli
