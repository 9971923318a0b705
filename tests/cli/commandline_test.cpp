// SPDX-License-Identifier: MIT
// zentrax-cli's command line in-process: the rules it is read by, told by the line each command line
// gets, and the layout of --help.
#include "cli/cliapp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentrax::cli {
namespace {

// What a run with arguments after the program's name wrote and said; the password comes from the
// variable and standard input is "Hello".
struct Answer
{
    // Compared against Refused and Done, the status names the command line's own code supplies.
    int exitStatus;
    // Holds only what went through writeOutput; the error text is kept apart in err, so a test can
    // tell the two streams from each other.
    std::string out;
    std::string err;
};

// Calls run() in this process with a made-up Environment, so no child program is started and a
// test sees exactly what was written and said. Each call builds its own Environment and output
// string, so nothing carries over from one run to the next.
Answer runWith(std::vector<std::string> arguments)
{
    // run() gets the whole command line, program name first, while the tests list only what
    // follows the name.
    arguments.insert(arguments.begin(), "zentrax-cli");
    Environment environment;
    // With a password always at hand, the encrypt runs below need no password file.
    environment.passwordVariable.emplace(std::string("pw"));
    // Offers all the input in a single call. When accept returns false the reader must say
    // Stopped, since the input was then not taken to its end.
    environment.readInput = [](const InputAcceptor& accept, std::string&) {
        return accept("Hello") ? InputRead::Whole : InputRead::Stopped;
    };
    std::string out;
    // Captures out by reference, so out has to live as long as run() may write. Returning the full
    // size reports every byte as written.
    environment.writeOutput = [&out](std::string_view bytes, std::string&) {
        out += bytes;
        return bytes.size();
    };
    const RunResult result = run(arguments, environment);
    return {result.exitStatus, out, result.err};
}

// One row of the table: a command line and the exact complaint it has to produce.
struct LineCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::string err; // the line on standard error, without "zentrax-cli: " and the line feed
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. It makes a failing row show its name.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

// A std::string, so that a literal can be joined to it with +. It must stay above LineCases,
// because objects in one source file are initialized in order and the table copies its value.
const std::string TryHelp = "; see zentrax-cli --help";
// The same line is expected for --password=abc and for -p, and it does not repeat the value given.
const std::string PasswordRefused = "the password is never taken from the command line (others can read it there); "
                                    "use --password-file FILE or ZENTRAX_PASSWORD";

// Several rows hold two possible complaints or readings and fix which one wins: in -xo the missing
// value of o is told before the unknown x, and -v after --password-file is a file name, not the
// version option. The bytes F0 9F 98 80 are U+1F600, two UTF-16 code units, so two replacement
// characters (EF BF BD) are expected. The twenty nines exceed 2^64 - 1, which is
// 18446744073709551615. The rows about files need no-such-file, -v and no-such-folder to be absent
// from the working directory.
const LineCase LineCases[] = {
    {"an unknown long option", {"encrypt", "--bogus"}, "Unknown option 'bogus'" + TryHelp},
    {"an unknown long option with a value", {"encrypt", "--bogus=1"}, "Unknown option 'bogus'" + TryHelp},
    {"every unknown letter", {"encrypt", "-xy"}, "Unknown options: x, y" + TryHelp},
    {"a letter beyond U+FFFF is two",
     {"encrypt", "-\xF0\x9F\x98\x80"},
     "Unknown options: \xEF\xBF\xBD, \xEF\xBF\xBD" + TryHelp},
    {"a byte that is not UTF-8", {"encrypt", "-\xFF"}, "Unknown option '\xEF\xBF\xBD'" + TryHelp},
    {"a value missing at the end", {"encrypt", "--password-file"}, "Missing value after '--password-file'" + TryHelp},
    {"a missing value is told before an unknown letter", {"encrypt", "-xo"}, "Missing value after '-xo'" + TryHelp},
    {"a switch with a value", {"encrypt", "--utf16le=1"}, "Unexpected value after '--utf16le'" + TryHelp},
    {"a letter switch with a value", {"encrypt", "-h=1"}, "Unexpected value after '-h'" + TryHelp},
    {"the password option, long", {"encrypt", "--password=abc"}, PasswordRefused},
    {"the password option, a letter", {"encrypt", "-p"}, PasswordRefused},
    {"after --, an option's name is a command", {"--", "--help"}, "unknown command '--help'; use encrypt or decrypt"},
    {"a dash alone is a command", {"-"}, "unknown command '-'; use encrypt or decrypt"},
    {"options come anywhere, commands once",
     {"--crlf", "encrypt", "--utf16le", "decrypt"},
     "one command only, but 'decrypt' follows 'encrypt'" + TryHelp},
    {"no command", {"--crlf"}, "no command given; use 'zentrax-cli encrypt' or 'zentrax-cli decrypt'" + TryHelp},
    {"the value after '='",
     {"encrypt", "--password-file=no-such-file"},
     "cannot open the password file 'no-such-file': No such file or directory"},
    {"the value in the next argument",
     {"encrypt", "--password-file", "-v"},
     "cannot open the password file '-v': No such file or directory"},
    {"a letter's value after '='",
     {"encrypt", "-o=no-such-folder/x"},
     "cannot write 'no-such-folder/x': No such file or directory"},
    {"a letter's value joined to it",
     {"encrypt", "-ono-such-folder/x"},
     "cannot write 'no-such-folder/x': No such file or directory"},
    {"the last value counts",
     {"encrypt", "--wrap=1", "--wrap", "x"},
     "--wrap takes a number of digits a line, 0 for one line, not 'x'" + TryHelp},
    {"a count past the largest",
     {"encrypt", "--wrap=99999999999999999999"},
     "--wrap takes a number of digits a line, 0 for one line, not '99999999999999999999'" + TryHelp},
    {"a count with a sign",
     {"encrypt", "--wrap=+5"},
     "--wrap takes a number of digits a line, 0 for one line, not '+5'" + TryHelp},
    {"--wrap to decrypt",
     {"decrypt", "--wrap=5"},
     "--wrap is for encrypt only; decrypt --ignore-space reads wrapped digits" + TryHelp},
    {"--ignore-space to encrypt",
     {"encrypt", "--ignore-space"},
     "--ignore-space is for decrypt only; encrypt writes no white space among the digits" + TryHelp},
};

class CommandLines : public ::testing::TestWithParam<LineCase>
{
};

// Runs once for each row of LineCases.
TEST_P(CommandLines, areRefusedWithTheirLineBeforeAnyOutput)
{
    const LineCase& c = GetParam();
    const Answer answer = runWith(c.arguments);
    EXPECT_EQ(answer.exitStatus, Refused);
    // An empty result matters for rows such as -h=1, where the help might otherwise have been
    // printed before the refusal.
    EXPECT_EQ(answer.out, "");
    // Compared whole, so a second complaint or any extra text after the first line fails the row.
    EXPECT_EQ(answer.err, "zentrax-cli: " + c.err + "\n");
}

// Each row becomes a test numbered by its index from 0, so a row inserted in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Table, CommandLines, ::testing::ValuesIn(LineCases));

// Options come before, between and after the command; a long name may be a letter's, and a count
// may have leading zeros.
TEST(CommandLine, takesOptionsAnywhereAndLettersByTheirLongNames)
{
    // With --wrap=8 the digits take indexes 0 to 7 and the first line feed stands at index 8. This
    // plain form is checked first, and the other spellings must then break at the same place.
    const std::string wrapped = runWith({"encrypt", "--wrap=8"}).out;
    ASSERT_EQ(wrapped.find('\n'), 8U);
    // 008 has to be read as decimal 8, and a closing -- with nothing after it is accepted.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--wrap=008", "encrypt"}, {"encrypt", "--wrap", "8", "--"}, {"--crlf", "--wrap=8", "encrypt"}}) {
        const Answer answer = runWith(arguments);
        EXPECT_EQ(answer.exitStatus, Done) << answer.err;
        EXPECT_EQ(answer.out.find('\n'), 8U) << arguments.front();
    }
    // Compared with the output of -v rather than with a fixed text, so a new version number needs
    // no change here.
    EXPECT_EQ(runWith({"--v"}).out, runWith({"-v"}).out);
    EXPECT_EQ(runWith({"-vh"}).out, runWith({"--help"}).out); // the help comes before the version
    EXPECT_EQ(runWith({"--h", "--bogus"}).err,
              "zentrax-cli: Unknown option 'bogus'" + TryHelp + "\n"); // and an error first
}

// The help's options and argument, each description broken at spaces into its column.
TEST(Help, laysOutTheOptionsInTheirColumns)
{
    const Answer answer = runWith({"--help"});
    EXPECT_EQ(answer.exitStatus, Done);
    EXPECT_EQ(answer.err, "");
    // Every space and line break in the raw string counts, and the text starts right after the
    // opening parenthesis so that no empty line comes first. Descriptions start at column 26,
    // counted from 0: the longest entry, --password-file <FILE>, takes 22 characters after an
    // indent of 2, and two spaces follow.
    const std::string layout = R"(Usage: zentrax-cli [options] encrypt|decrypt
Encrypts text with a password into ZeNTRaX ciphertext text, or decrypts such text, exactly as the ZeNTRaX
window does.

  encrypt  reads the text from standard input, writes its ciphertext text and a line feed
  decrypt  reads ciphertext text from standard input, writes the text it came from

Options:
  -h, --help              Shows this help.
  -v, --version           Shows the version.
  --password-file <FILE>  Takes the password from the first line of FILE
                          (UTF-8, or UTF-16 after its byte-order mark).
  -o, --output <FILE>     Writes the result to FILE instead of standard output.
                          A regular file is replaced only once the result is
                          complete, so a failure leaves it as it was; a standard
                          stream, a device or a pipe is written directly.
  --utf16le               The text (what encrypt reads, what decrypt writes) is
                          raw UTF-16LE bytes instead of UTF-8.
  --crlf                  encrypt: first turns each line feed not after a
                          carriage return into CR LF, as the window's text box
                          holds line breaks; decrypt: turns each CR LF of the
                          text back into a line feed.
  --ignore-space          decrypt: takes white space anywhere between and
                          inside the digits, as a mail program's line wrapping
                          and indentation leave them.
  --wrap <COLUMNS>        encrypt: writes the digits in lines of COLUMNS digits
                          (0: one line, the default); decrypt such text with
                          --ignore-space.

Arguments:
  command                 encrypt or decrypt.

The ciphertext text is ASCII whatever the text's encoding:)";
    // Only the beginning is compared, so what the help says after this point can change freely. If
    // the output is shorter than layout, substr returns what there is and the comparison fails.
    EXPECT_EQ(answer.out.substr(0, layout.size()), layout);
}

} // namespace
} // namespace zentrax::cli
