// SPDX-License-Identifier: MIT
#include "cli/commandline.h"

#include "cli/decrypt.h"
#include "cli/encrypt.h"
#include "version/version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace zentrax::cli {

namespace {

using namespace Qt::Literals::StringLiterals;

// Read after the options in --help.
constexpr QStringView HelpEpilogue = uR"(
The ciphertext text is ASCII whatever the text's encoding: encrypt writes capital hexadecimal digits,
64 to a 32-byte block; decrypt reads them in either case, in UTF-8 or, after a byte-order mark, UTF-16,
ignores white space before and after them (with --ignore-space, also among them), and refuses anything
else around or inside them.

The password is never taken from the command line. It comes from --password-file FILE, else from the
environment variable ZENTRAX_PASSWORD (UTF-8), else from a prompt on the terminal with echo off.

Examples:
  printf 'Hello' | zentrax-cli encrypt --password-file key.txt | zentrax-cli decrypt --password-file key.txt
  ZENTRAX_PASSWORD="$secret" zentrax-cli decrypt < notes.hex > notes.txt

With -o FILE, a regular file or a new name takes the result only once it is complete, so a failure
leaves FILE as it was; a standard stream, a device or a pipe is written to as > would write it.

Exit status: 0 done; 1 the password is wrong ("[AES] Invalid password."); 2 anything else refused,
with a line on standard error saying why. Every check comes before the first byte of output; a
failure to write it after that ends with 2 and "the output is incomplete".
)";

// Where an argument that names an option taking a value has that value: in the next argument, or in
// the argument itself from a character on.
struct ValueSpelling
{
    const QCommandLineOption* option = nullptr; // none: the argument names no option of the list
    qsizetype inlineFrom = -1;                  // -1: the value is the next argument
};

// How argument names one of valueOptions: "--NAME" or "-N" (N a one-letter name) with the value
// following, or "--NAME=...", "-N=..." or "-N..." with the value in it.
ValueSpelling valueSpelling(const QString& argument, const QList<QCommandLineOption>& valueOptions)
{
    for (const QCommandLineOption& option : valueOptions) {
        for (const QString& name : option.names()) {
            QStringList prefixes{u"--"_s + name};
            if (name.size() == 1) {
                prefixes.append(u"-"_s + name);
            }
            for (const QString& prefix : prefixes) {
                if (argument == prefix) {
                    return {&option, -1};
                }
                if (argument.startsWith(prefix + u'=')) {
                    return {&option, prefix.size() + 1};
                }
            }
            if (name.size() == 1 && argument.size() > 2 && argument.startsWith(prefixes.last())) {
                return {&option, 2};
            }
        }
    }
    return {};
}

// The bytes of option's last value, found where the parser takes it from (valueSpelling), none after
// "--". valueOptions are all the options that take a value, so that the value of one is not read as
// another's name. The option names are ASCII, so a value starts as many bytes in as characters.
// Empty when the native arguments do not match the decoded ones one for one.
QByteArray nativeValue(const QStringList& arguments, const std::vector<QByteArray>& native,
                       const QList<QCommandLineOption>& valueOptions, const QCommandLineOption& option)
{
    QByteArray found;
    if (native.size() != static_cast<std::size_t>(arguments.size())) {
        return found;
    }
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != u"--"_s; ++i) {
        const ValueSpelling spelling = valueSpelling(arguments[i], valueOptions);
        if (spelling.option == nullptr) {
            continue;
        }
        const bool wanted = spelling.option->names() == option.names();
        if (spelling.inlineFrom >= 0) {
            found = wanted ? native[static_cast<std::size_t>(i)].mid(spelling.inlineFrom) : found;
        } else if (++i < arguments.size()) {
            found = wanted ? native[static_cast<std::size_t>(i)] : found;
        }
    }
    return found;
}

// The options zentrax-cli knows, as the parser reads them and --help shows them.
struct KnownOptions
{
    QCommandLineOption help{{u"h"_s, u"help"_s}, u"Shows this help."_s};
    QCommandLineOption version{{u"v"_s, u"version"_s}, u"Shows the version."_s};
    QCommandLineOption passwordFile{u"password-file"_s,
                                    u"Takes the password from the first line of FILE (UTF-8, or UTF-16 after its "
                                    u"byte-order mark)."_s,
                                    u"FILE"_s};
    QCommandLineOption utf16le{u"utf16le"_s, u"The text (what encrypt reads, what decrypt writes) is raw UTF-16LE "
                                             u"bytes instead of UTF-8."_s};
    QCommandLineOption crlf{u"crlf"_s, u"encrypt: first turns each line feed not after a carriage return into "
                                       u"CR LF, as the window's text box holds line breaks; decrypt: turns each "
                                       u"CR LF of the text back into a line feed."_s};
    QCommandLineOption ignoreSpace{u"ignore-space"_s,
                                   u"decrypt: takes white space anywhere between and inside the digits, as a mail "
                                   u"program's line wrapping and indentation leave them."_s};
    QCommandLineOption wrap{u"wrap"_s,
                            u"encrypt: writes the digits in lines of COLUMNS digits (0: one line, the default); "
                            u"decrypt such text with --ignore-space."_s,
                            u"COLUMNS"_s};
    QCommandLineOption output{{u"o"_s, u"output"_s},
                              u"Writes the result to FILE instead of standard output. A regular file is replaced "
                              u"only once the result is complete, so a failure leaves it as it was; a standard "
                              u"stream, a device or a pipe is written directly."_s,
                              u"FILE"_s};

    // Teaches parser these options, the command and the description --help opens with.
    void addTo(QCommandLineParser& parser) const
    {
        parser.setApplicationDescription(
            u"Encrypts text with a password into ZeNTRaX ciphertext text, or decrypts such text, exactly as the "
            u"ZeNTRaX\nwindow does.\n"
            u"\n"
            u"  encrypt  reads the text from standard input, writes its ciphertext text and a line feed\n"
            u"  decrypt  reads ciphertext text from standard input, writes the text it came from"_s);
        parser.addOptions({help, version, passwordFile, output, utf16le, crlf, ignoreSpace, wrap});
        parser.addPositionalArgument(u"command"_s, u"encrypt or decrypt."_s, u"encrypt|decrypt"_s);
    }

    // The file that option names, when it is given: its value as messages show it, and the bytes the
    // system gave for it (nativeValue).
    [[nodiscard]] std::optional<NamedFile> namedFile(const QCommandLineParser& parser, const QCommandLineOption& option,
                                                     const QStringList& arguments,
                                                     const std::vector<QByteArray>& native) const
    {
        if (!parser.isSet(option)) {
            return std::nullopt;
        }
        return NamedFile{parser.value(option), nativeValue(arguments, native, {passwordFile, output, wrap}, option)};
    }
};

// A usage error's line: what, and where to look.
QString withTryHelp(QString what)
{
    return what += u"; see zentrax-cli --help";
}

Parsed refused(const QString& what)
{
    return {std::nullopt, refuse(what), {}};
}

Parsed shown(QByteArray text)
{
    return {std::nullopt, {Done, {}}, std::move(text)};
}

// The refusal of a command line the parser could not read; a password given on it is told apart.
Parsed unreadable(const QCommandLineParser& parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.contains(u"password"_s) || unknown.contains(u"p"_s)) {
        return refused(u"the password is never taken from the command line (others can read it there); use "
                       u"--password-file FILE or ZENTRAX_PASSWORD"_s);
    }
    QString error = parser.errorText();
    if (error.endsWith(u'.')) {
        error.chop(1);
    }
    return refused(withTryHelp(error));
}

// A command zentrax-cli knows, by the name that calls it.
struct KnownCommand
{
    QStringView name;
    std::unique_ptr<Command> (*make)(const TextOptions& options);
};

template <typename Kind> std::unique_ptr<Command> make(const TextOptions& options)
{
    return std::make_unique<Kind>(options);
}

constexpr KnownCommand Commands[] = {
    {u"encrypt", make<Encrypt>},
    {u"decrypt", make<Decrypt>},
};

// The command the positional arguments name; nullptr when they are not exactly one known command,
// and refusal then says why.
const KnownCommand* commandOf(const QStringList& positional, QString& refusal)
{
    if (positional.isEmpty()) {
        refusal = withTryHelp(u"no command given; use 'zentrax-cli encrypt' or 'zentrax-cli decrypt'"_s);
        return nullptr;
    }
    if (positional.size() > 1) {
        refusal = withTryHelp(u"one command only, but '%1' follows '%2'"_s.arg(positional[1], positional[0]));
        return nullptr;
    }
    const auto* known = std::find_if(std::begin(Commands), std::end(Commands),
                                     [&positional](const KnownCommand& c) { return c.name == positional[0]; });
    if (known == std::end(Commands)) {
        refusal = u"unknown command '%1'; use encrypt or decrypt"_s.arg(positional[0]);
        return nullptr;
    }
    return known;
}

// Reads the text options into options; the refusal when an option that belongs to one command is
// given to the other or --wrap's value is not a count.
std::optional<QString> readTextOptions(const QCommandLineParser& parser, const KnownOptions& known,
                                       const KnownCommand& command, TextOptions& options)
{
    // The options that only one command takes, and the line that refuses one given to the other.
    const struct
    {
        const QCommandLineOption& option;
        QStringView command;
        QStringView refusal;
    } ownOptions[] = {
        {known.ignoreSpace, u"decrypt",
         u"--ignore-space is for decrypt only; encrypt writes no white space among the digits"},
        {known.wrap, u"encrypt", u"--wrap is for encrypt only; decrypt --ignore-space reads wrapped digits"},
    };
    for (const auto& own : ownOptions) {
        if (parser.isSet(own.option) && own.command != command.name) {
            return withTryHelp(own.refusal.toString());
        }
    }
    options.utf16le = parser.isSet(known.utf16le);
    options.crlf = parser.isSet(known.crlf);
    options.ignoreSpace = parser.isSet(known.ignoreSpace);
    if (!parser.isSet(known.wrap)) {
        return std::nullopt;
    }
    const QString value = parser.value(known.wrap);
    // A count of digits, written in ASCII decimal digits only: no sign, no blanks (which toLongLong would
    // trim), no other script's digits.
    const bool allDigits =
        !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool isCount = false;
    options.wrap = allDigits ? value.toLongLong(&isCount) : -1;
    if (!isCount || options.wrap < 0) {
        return withTryHelp(u"--wrap takes a number of digits a line, 0 for one line, not '%1'"_s.arg(value));
    }
    return std::nullopt;
}

} // namespace

Parsed parseCommandLine(const QStringList& arguments, const std::vector<QByteArray>& nativeArguments)
{
    QCommandLineParser parser;
    const KnownOptions known;
    known.addTo(parser);
    if (!parser.parse(arguments)) {
        return unreadable(parser);
    }
    if (parser.isSet(known.help)) {
        return shown((parser.helpText() + HelpEpilogue.toString()).toUtf8());
    }
    if (parser.isSet(known.version)) {
        return shown(QByteArrayLiteral("zentrax-cli " ZENTRAX_VERSION_TEXT "\n"));
    }

    QString refusal;
    const KnownCommand* command = commandOf(parser.positionalArguments(), refusal);
    if (command == nullptr) {
        return refused(refusal);
    }
    TextOptions textOptions;
    if (const std::optional<QString> refusal = readTextOptions(parser, known, *command, textOptions)) {
        return refused(*refusal);
    }
    Options options;
    options.command = command->make(textOptions);
    options.passwordFile = known.namedFile(parser, known.passwordFile, arguments, nativeArguments);
    options.outputFile = known.namedFile(parser, known.output, arguments, nativeArguments);
    return {std::move(options), {}, {}};
}

} // namespace zentrax::cli
