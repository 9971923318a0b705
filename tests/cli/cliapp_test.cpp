// SPDX-License-Identifier: MIT
// zentrax-cli in-process: where the password comes from, and that standard input is read only once
// the command line and the password have been accepted.
#include "cliapp.h"
#include "modaes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace zentrax::cli {
namespace {

std::string encryptOutput(std::u16string_view text, std::u16string_view password)
{
    const std::u16string digits = modAES::EncryptToHex(text, password);
    return std::string(digits.begin(), digits.end()) + "\n";
}

// An environment whose sources are recorded when used.
struct FakeSurroundings
{
    std::optional<QByteArray> variable;
    std::optional<QByteArray> terminal; // nullopt: the process has no terminal
    QByteArray input = "Hello";
    int asked = 0;
    int inputReads = 0;

    Environment environment()
    {
        Environment e;
        e.passwordVariable = variable;
        e.askPassword = [this] {
            ++asked;
            return terminal;
        };
        e.readInput = [this](QByteArray& bytes) {
            ++inputReads;
            bytes = input;
            return true;
        };
        return e;
    }
};

struct SourceCase
{
    const char* name;
    std::optional<std::string> file;
    std::optional<QByteArray> variable;
    std::optional<QByteArray> terminal;
    std::u16string expectedPassword; // empty: refused
    int expectedAsks;
};

void PrintTo(const SourceCase& c, std::ostream* os)
{
    *os << c.name;
}

const SourceCase SourceCases[] = {
    {"the file comes first", "secret\n", "wrong", "wrong", u"secret", 0},
    {"then the variable", std::nullopt, "secret", "wrong", u"secret", 0},
    {"the terminal last", std::nullopt, std::nullopt, "secret", u"secret", 1},
    {"the terminal's line is UTF-8", std::nullopt, std::nullopt, "p\xC3\xA4ss", u"p\u00E4ss", 1},
    {"no source and no terminal", std::nullopt, std::nullopt, std::nullopt, u"", 1},
    {"a variable set to nothing is refused, not passed over", std::nullopt, "", "secret", u"", 0},
    {"an empty first line is refused", "\r\nsecret\n", "secret", "secret", u"", 0},
    {"an empty line typed is refused", std::nullopt, std::nullopt, "", u"", 1},
};

class PasswordSources : public ::testing::TestWithParam<SourceCase>
{
};

TEST_P(PasswordSources, areTriedInOrderAndTheTerminalOnlyWhenNeeded)
{
    const SourceCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList arguments{QStringLiteral("zentrax-cli"), QStringLiteral("encrypt")};
    if (c.file) {
        const QString path = dir.filePath(QStringLiteral("password"));
        std::ofstream(path.toStdString(), std::ios::binary) << *c.file;
        arguments << QStringLiteral("--password-file") << path;
    }
    FakeSurroundings surroundings{c.variable, c.terminal};
    const RunResult result = run(arguments, surroundings.environment());

    EXPECT_EQ(surroundings.asked, c.expectedAsks);
    if (c.expectedPassword.empty()) {
        EXPECT_EQ(result.exitStatus, Refused);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(result.err.contains(QStringLiteral("password"))) << result.err.toStdString();
        EXPECT_EQ(surroundings.inputReads, 0);
    } else {
        EXPECT_EQ(result.exitStatus, Done) << result.err.toStdString();
        EXPECT_EQ(result.out.toStdString(), encryptOutput(u"Hello", c.expectedPassword));
        EXPECT_EQ(surroundings.inputReads, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PasswordSources, ::testing::ValuesIn(SourceCases));

// A script that gets its command line wrong must not have its input swallowed first.
TEST(StandardInput, isNotReadWhenTheCommandLineIsRefused)
{
    const QStringList refusedLines[] = {
        {QStringLiteral("zentrax-cli")},
        {QStringLiteral("zentrax-cli"), QStringLiteral("encrypt"), QStringLiteral("--bogus")},
        {QStringLiteral("zentrax-cli"), QStringLiteral("decrypt"), QStringLiteral("--crlf")},
        {QStringLiteral("zentrax-cli"), QStringLiteral("encrypt"), QStringLiteral("extra")},
    };
    for (const QStringList& arguments : refusedLines) {
        FakeSurroundings surroundings{QByteArray("secret"), std::nullopt};
        const RunResult result = run(arguments, surroundings.environment());
        EXPECT_EQ(result.exitStatus, Refused) << arguments.join(u' ').toStdString();
        EXPECT_EQ(surroundings.inputReads, 0) << arguments.join(u' ').toStdString();
        EXPECT_EQ(surroundings.asked, 0) << arguments.join(u' ').toStdString();
    }
}

TEST(StandardInput, thatCannotBeReadIsRefused)
{
    Environment environment;
    environment.passwordVariable = QByteArray("secret");
    environment.readInput = [](QByteArray&) { return false; };
    const RunResult result = run({QStringLiteral("zentrax-cli"), QStringLiteral("encrypt")}, environment);
    EXPECT_EQ(result.exitStatus, Refused);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains(QStringLiteral("standard input"))) << result.err.toStdString();
}

} // namespace
} // namespace zentrax::cli
