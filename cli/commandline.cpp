// SPDX-License-Identifier: MIT
#include "cli/commandline.h"

#include "cli/decrypt.h"
#include "cli/encrypt.h"
#include "cli/textencoding.h"
#include "version/version.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

namespace zentrax::cli {

namespace {

// The options, in the order --help lists them.
enum Option : std::size_t
{
    Help,
    Version,
    PasswordFile,
    OutputTo,
    Utf16le,
    CrLf,
    IgnoreSpace,
    Wrap,
    OptionCount,
};

struct OptionSpec
{
    std::string_view letter;    // a one-letter name, or empty
    std::string_view name;      // the long name
    std::string_view valueName; // empty: the option is a switch
    std::string_view description;
};

// Entry i: the names, the value and the help of Option i.
constexpr std::array<OptionSpec, OptionCount> AllOptions{{
    {"h", "help", "", "Shows this help."},
    {"v", "version", "", "Shows the version."},
    {"", "password-file", "FILE",
     "Takes the password from the first line of FILE (UTF-8, or UTF-16 after its byte-order mark)."},
    {"o", "output", "FILE",
     "Writes the result to FILE instead of standard output. A regular file is replaced only once the result is "
     "complete, so a failure leaves it as it was; a standard stream, a device or a pipe is written directly."},
    {"", "utf16le", "", "The text (what encrypt reads, what decrypt writes) is raw UTF-16LE bytes instead of UTF-8."},
    {"", "crlf", "",
     "encrypt: first turns each line feed not after a carriage return into CR LF, as the window's text box holds "
     "line breaks; decrypt: turns each CR LF of the text back into a line feed."},
    {"", "ignore-space", "",
     "decrypt: takes white space anywhere between and inside the digits, as a mail program's line wrapping and "
     "indentation leave them."},
    {"", "wrap", "COLUMNS",
     "encrypt: writes the digits in lines of COLUMNS digits (0: one line, the default); decrypt such text with "
     "--ignore-space."},
}};

// What --help opens with, after its usage line.
constexpr std::string_view Description =
    "Encrypts text with a password into ZeNTRaX ciphertext text, or decrypts such text, exactly as the ZeNTRaX\n"
    "window does.\n"
    "\n"
    "  encrypt  reads the text from standard input, writes its ciphertext text and a line feed\n"
    "  decrypt  reads ciphertext text from standard input, writes the text it came from";

// Read after the options and the argument in --help.
constexpr std::string_view HelpEpilogue = R"(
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

// --help's entries: a column of names as wide as the longest names, then the description broken at
// spaces, its first line ending by column 79 and each further line by column 80.
constexpr std::size_t HelpWidth = 79;

// The option's names as --help shows them: "-o, --output <FILE>".
std::string namesOf(const OptionSpec& option)
{
    std::string names;
    if (!option.letter.empty()) {
        names.append("-").append(option.letter).append(", ");
    }
    names.append("--").append(option.name);
    if (!option.valueName.empty()) {
        names.append(" <").append(option.valueName).append(">");
    }
    return names;
}

// One entry of --help: names in a column of width, then description broken at spaces into the rest of
// each line (HelpWidth); a word longer than a line is broken where the line ends.
std::string helpEntry(std::string_view names, std::size_t width, std::string_view description)
{
    const std::string indent(2 + width + 2, ' ');
    std::string entry = "  " + std::string(names) + std::string(width + 2 - names.size(), ' ');
    for (bool first = true; !description.empty(); first = false) {
        const std::size_t room = HelpWidth - indent.size() + (first ? 0 : 1);
        std::size_t size = std::min(room, description.size());
        if (size < description.size()) {
            const std::size_t space = description.rfind(' ', size);
            size = space == std::string_view::npos || space == 0 ? size : space;
        }
        entry += (first ? "" : indent) + std::string(description.substr(0, size)) + "\n";
        description.remove_prefix(size);
        if (!description.empty() && description.front() == ' ') {
            description.remove_prefix(1);
        }
    }
    return entry;
}

// The help text, with the program's name as it was called.
std::string helpText(std::string_view program)
{
    constexpr std::string_view Argument = "command";
    std::size_t width = Argument.size();
    for (const OptionSpec& option : AllOptions) {
        width = std::max(width, namesOf(option).size());
    }
    std::string text =
        "Usage: " + std::string(program) + " [options] encrypt|decrypt\n" + std::string(Description) + "\n\nOptions:\n";
    for (const OptionSpec& option : AllOptions) {
        text += helpEntry(namesOf(option), width, option.description);
    }
    text += "\nArguments:\n" + helpEntry(Argument, width, "encrypt or decrypt.");
    return text += HelpEpilogue;
}

// The option that has name, a long one or a letter; OptionCount when none has it.
Option optionNamed(std::string_view name) noexcept
{
    for (std::size_t i = 0; i < OptionCount; ++i) {
        if (name == AllOptions[i].name || (!AllOptions[i].letter.empty() && name == AllOptions[i].letter)) {
            return static_cast<Option>(i);
        }
    }
    return OptionCount;
}

// The command line as read, by these rules, each argument in turn:
// - "--" makes every argument after it a positional one, and so does nothing else.
// - "--NAME" names an option, "--NAME=VALUE" one with its value in it.
// - "-" alone is a positional argument; "-XYZ" is the one-character options X, Y and Z, where an
//   option that takes a value takes the rest of the argument as its value (after a '=', when one
//   follows the letter), or the next argument when nothing follows.
// - Anything else is a positional argument, wherever it stands among the options.
// A name is looked up among the long names and the letters alike; the letters of "-XYZ" are UTF-16 code
// units, so a character beyond U+FFFF is two, each shown as U+FFFD, and a byte that begins no UTF-8
// sequence is one. An option that takes a value and has none is the error "Missing value after
// 'ARGUMENT'."; a switch given a value "Unexpected value after 'ARGUMENT'." (the last such error is the
// one told); else an unknown name is "Unknown option 'NAME'." (or "Unknown options: A, B."). The last
// value given to an option is the one it keeps.
struct Reading
{
    static constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

    std::array<bool, OptionCount> set{};
    std::array<std::string, OptionCount> value{};
    std::vector<std::string> positional;
    std::vector<std::string> unknown; // the names no option has, in the order given
    std::string error;                // what was wrong, empty when nothing was

    explicit Reading(const std::vector<std::string>& arguments)
    {
        bool positionalOnly = false;
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            const std::string& argument = arguments[i];
            if (positionalOnly || argument.size() < 2 || argument[0] != '-') {
                positional.push_back(argument);
            } else if (argument == "--") {
                positionalOnly = true;
            } else if (argument[1] == '-') {
                const std::string name = argument.substr(2, argument.find('=') - 2);
                if (found(name)) {
                    valueOf(name, argument, arguments, i);
                }
            } else {
                letters(argument, arguments, i);
            }
        }
        if (!error.empty()) {
            return;
        }
        if (unknown.size() == 1) {
            error = "Unknown option '" + unknown.front() + "'.";
        } else if (unknown.size() > 1) {
            error = "Unknown options: " + unknown.front();
            for (std::size_t k = 1; k < unknown.size(); ++k) {
                error += ", " + unknown[k];
            }
            error += ".";
        }
    }

    // Records that name was given; false when no option has it.
    bool found(const std::string& name)
    {
        const Option option = optionNamed(name);
        if (option == OptionCount) {
            unknown.push_back(name);
            return false;
        }
        set[option] = true;
        return true;
    }

    // The value of the option name, from argument after its '=' or else the argument after i; a switch
    // must have none.
    void valueOf(const std::string& name, const std::string& argument, const std::vector<std::string>& arguments,
                 std::size_t& i)
    {
        const Option option = optionNamed(name);
        const std::size_t assign = argument.find('=');
        if (AllOptions[option].valueName.empty()) {
            if (assign != std::string::npos) {
                error = "Unexpected value after '" + argument.substr(0, assign) + "'.";
            }
            return;
        }
        if (assign != std::string::npos) {
            value[option] = argument.substr(assign + 1);
        } else if (++i < arguments.size()) {
            value[option] = arguments[i];
        } else {
            error = "Missing value after '" + argument + "'.";
        }
    }

    // The one-letter options of "-XYZ".
    void letters(const std::string& argument, const std::vector<std::string>& arguments, std::size_t& i)
    {
        std::string name;
        for (std::size_t at = 1; at < argument.size();) {
            const std::size_t size = std::max<std::size_t>(utf8SequenceLength(argument, at), 1);
            name = size == 4 ? std::string(Replacement) : argument.substr(at, size);
            at += size;
            if (size == 4) {
                unknown.emplace_back(Replacement); // the first half of the pair; name is the second
            }
            if (!found(name)) {
                continue;
            }
            const Option option = optionNamed(name);
            if (!AllOptions[option].valueName.empty() && at < argument.size()) {
                value[option] = argument.substr(argument[at] == '=' ? at + 1 : at);
                return;
            }
            if (!AllOptions[option].valueName.empty() || (at < argument.size() && argument[at] == '=')) {
                break;
            }
        }
        if (optionNamed(name) != OptionCount) {
            valueOf(name, argument, arguments, i);
        }
    }
};

// A usage error's line: what, and where to look.
std::string withTryHelp(std::string_view what)
{
    return std::string(what) + "; see zentrax-cli --help";
}

Parsed refused(std::string_view what)
{
    return {std::nullopt, refuse(what), {}};
}

Parsed shown(const std::string& text)
{
    return {std::nullopt, {Done, {}}, text};
}

// The refusal of a command line that could not be read; a password given on it is told apart.
Parsed unreadable(const Reading& reading)
{
    const auto named = [&reading](std::string_view name) {
        return std::find(reading.unknown.begin(), reading.unknown.end(), name) != reading.unknown.end();
    };
    if (named("password") || named("p")) {
        return refused("the password is never taken from the command line (others can read it there); use "
                       "--password-file FILE or ZENTRAX_PASSWORD");
    }
    std::string_view error = reading.error;
    if (error.ends_with('.')) {
        error.remove_suffix(1);
    }
    return refused(withTryHelp(error));
}

// A command zentrax-cli knows, by the name that calls it.
struct KnownCommand
{
    std::string_view name;
    std::unique_ptr<Command> (*make)(const TextOptions& options);
};

template <typename Kind> std::unique_ptr<Command> make(const TextOptions& options)
{
    return std::make_unique<Kind>(options);
}

constexpr KnownCommand Commands[] = {
    {"encrypt", make<Encrypt>},
    {"decrypt", make<Decrypt>},
};

// The command the positional arguments name; nullptr when they are not exactly one known command,
// and refusal then says why.
const KnownCommand* commandOf(const std::vector<std::string>& positional, std::string& refusal)
{
    if (positional.empty()) {
        refusal = withTryHelp("no command given; use 'zentrax-cli encrypt' or 'zentrax-cli decrypt'");
        return nullptr;
    }
    if (positional.size() > 1) {
        refusal = withTryHelp("one command only, but '" + positional[1] + "' follows '" + positional[0] + "'");
        return nullptr;
    }
    const auto* known = std::find_if(std::begin(Commands), std::end(Commands),
                                     [&positional](const KnownCommand& c) { return c.name == positional[0]; });
    if (known == std::end(Commands)) {
        refusal = "unknown command '" + positional[0] + "'; use encrypt or decrypt";
        return nullptr;
    }
    return known;
}

// Reads the text options into options; the refusal when an option that belongs to one command is
// given to the other or --wrap's value is not a count.
std::optional<std::string> readTextOptions(const Reading& reading, const KnownCommand& command, TextOptions& options)
{
    // The options that only one command takes, and the line that refuses one given to the other.
    const struct
    {
        Option option;
        std::string_view command;
        std::string_view refusal;
    } ownOptions[] = {
        {IgnoreSpace, "decrypt", "--ignore-space is for decrypt only; encrypt writes no white space among the digits"},
        {Wrap, "encrypt", "--wrap is for encrypt only; decrypt --ignore-space reads wrapped digits"},
    };
    for (const auto& own : ownOptions) {
        if (reading.set[own.option] && own.command != command.name) {
            return withTryHelp(own.refusal);
        }
    }
    options.utf16le = reading.set[Utf16le];
    options.crlf = reading.set[CrLf];
    options.ignoreSpace = reading.set[IgnoreSpace];
    if (!reading.set[Wrap]) {
        return std::nullopt;
    }
    // A count of digits, written in ASCII decimal digits only: no sign, no blanks, no other script's digits.
    const std::string& value = reading.value[Wrap];
    long long columns = -1;
    const bool allDigits =
        !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!allDigits || std::from_chars(value.data(), value.data() + value.size(), columns).ec != std::errc()) {
        return withTryHelp("--wrap takes a number of digits a line, 0 for one line, not '" + value + "'");
    }
    options.wrap = static_cast<std::size_t>(columns);
    return std::nullopt;
}

// The file option names, when it is given: the bytes the command line gave.
std::optional<NamedFile> namedFile(const Reading& reading, Option option)
{
    if (!reading.set[option]) {
        return std::nullopt;
    }
    const std::string& bytes = reading.value[option];
    return NamedFile{bytes};
}

} // namespace

Parsed parseCommandLine(const std::vector<std::string>& arguments)
{
    const Reading reading(arguments);
    if (!reading.error.empty()) {
        return unreadable(reading);
    }
    if (reading.set[Help]) {
        // The program's name as the system gave it, in UTF-8.
        return shown(helpText(arguments.empty() ? std::string() : shownAsUtf8(arguments.front())));
    }
    if (reading.set[Version]) {
        return shown("zentrax-cli " ZENTRAX_VERSION_TEXT "\n");
    }

    std::string refusal;
    const KnownCommand* command = commandOf(reading.positional, refusal);
    if (command == nullptr) {
        return refused(refusal);
    }
    TextOptions textOptions;
    if (const std::optional<std::string> refusal = readTextOptions(reading, *command, textOptions)) {
        return refused(*refusal);
    }
    Options options;
    options.command = command->make(textOptions);
    options.passwordFile = namedFile(reading, PasswordFile);
    options.outputFile = namedFile(reading, OutputTo);
    return {std::move(options), {}, {}};
}

} // namespace zentrax::cli
