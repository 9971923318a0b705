// SPDX-License-Identifier: MIT
// The window program's command line: what ends the program before its window, with which output and
// status, and what goes on to the window (Qt's own options among it).
#include "ui/commandline.h"
#include "version/version.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zentrax {
namespace {

struct CommandLineCase
{
    std::string name;
    std::vector<const char*> arguments; // after the program's name
    std::optional<int> exitStatus;
    std::string outStart; // standard output starts with this (and is empty when this is)
    std::string err;      // standard error, exactly
};

void PrintTo(const CommandLineCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLine, endsOrGoesOnAsTheArgumentsSay)
{
    const CommandLineCase& c = GetParam();
    QStringList arguments{QStringLiteral("zentrax")};
    for (const char* argument : c.arguments) {
        arguments << QString::fromUtf8(argument);
    }
    const CommandLineOutcome outcome = readCommandLine(arguments);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    const std::string out = outcome.out.toStdString();
    EXPECT_EQ(out.substr(0, c.outStart.size()), c.outStart) << out;
    EXPECT_EQ(out.empty(), c.outStart.empty()) << out;
    EXPECT_EQ(outcome.err.toStdString(), c.err);
}

const std::string Version = "ZeNTRaX " ZENTRAX_VERSION_TEXT "\n";
const std::string Usage = "Usage: "; // then the program as it was started, and "[options]"

// clang-format off
INSTANTIATE_TEST_SUITE_P(Window, CommandLine, ::testing::Values(
    CommandLineCase{"noArgumentsOpensTheWindow", {}, std::nullopt, "", ""},
    CommandLineCase{"versionLong", {"--version"}, 0, Version, ""},
    CommandLineCase{"versionShort", {"-v"}, 0, Version, ""},
    CommandLineCase{"helpLong", {"--help"}, 0, Usage, ""},
    CommandLineCase{"helpShort", {"-h"}, 0, Usage, ""},
    // Qt's options reach QApplication, with their values, in either dash form.
    CommandLineCase{"qtPlatform", {"-platform", "xcb"}, std::nullopt, "", ""},
    CommandLineCase{"qtOptions", {"--display", ":1", "-style=fusion", "-reverse", "-qwindowtitle", "Title"},
                    std::nullopt, "", ""},
    // Usage errors: one line on standard error, nothing on standard output, status 2.
    CommandLineCase{"unknownLongOption", {"--frobnicate"}, 2, "",
                    "zentrax: unknown option 'frobnicate'; see zentrax --help\n"},
    CommandLineCase{"unknownShortOption", {"-x"}, 2, "", "zentrax: unknown option 'x'; see zentrax --help\n"},
    CommandLineCase{"unknownBeatsHelp", {"--help", "--frobnicate"}, 2, "",
                    "zentrax: unknown option 'frobnicate'; see zentrax --help\n"},
    CommandLineCase{"qtOptionWithoutItsValue", {"-platform"}, 2, "",
                    "zentrax: missing value after '-platform'; see zentrax --help\n"},
    CommandLineCase{"aFileName", {"notes.txt"}, 2, "",
                    "zentrax: takes no arguments, but 'notes.txt' was given; see zentrax --help\n"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });
// clang-format on

TEST(CommandLineHelp, listsTheProgramsOptionsAndNotQtsHiddenOnes)
{
    const std::string help = readCommandLine({QStringLiteral("zentrax"), QStringLiteral("--help")}).out.toStdString();
    EXPECT_NE(help.find("-h, --help"), std::string::npos) << help;
    EXPECT_NE(help.find("-v, --version"), std::string::npos) << help;
    EXPECT_NE(help.find("-platform NAME"), std::string::npos) << help; // named in the closing words
    EXPECT_EQ(help.find("--platform"), std::string::npos) << help;     // but not listed as an option
    EXPECT_EQ(help.find("--widgetcount"), std::string::npos) << help;
}

} // namespace
} // namespace zentrax
