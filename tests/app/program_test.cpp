// SPDX-License-Identifier: MIT
// The built zentrax as a user starts it: --help and --version answer without a display, a wrong option
// ends with status 2 and one line, and with no arguments the window program starts and keeps running.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ProgramRun
{
    int exitStatus = -1; // -1 when it did not exit on its own
    std::string out;
    std::string err;
};

// The environment of the tests without any display or platform choice: a program that needed a
// window system would fail to start in it.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    return environment;
}

ProgramRun runWindowProgram(const QStringList& arguments, const QProcessEnvironment& environment = withoutDisplay())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZENTRAX_WINDOW), arguments);
    EXPECT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    const bool ended = process.waitForFinished(30000);
    ProgramRun run;
    if (ended && process.exitStatus() == QProcess::NormalExit) {
        run.exitStatus = process.exitCode();
    } else if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

TEST(WindowProgram, answersVersionWithoutADisplay)
{
    const ProgramRun run = runWindowProgram({QStringLiteral("--version")});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "ZeNTRaX 1.00.0003\n");
    EXPECT_EQ(run.err, "");
}

TEST(WindowProgram, answersHelpWithoutADisplay)
{
    const ProgramRun run = runWindowProgram({QStringLiteral("--help")});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST(WindowProgram, refusesAnUnknownOptionWithOneLineAndStatus2)
{
    const ProgramRun run = runWindowProgram({QStringLiteral("--frobnicate")});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zentrax: unknown option 'frobnicate'; see zentrax --help\n");
}

// Started with no arguments (and with a Qt option), it opens its window and waits for the user: still
// running after a second, until it is ended from outside.
TEST(WindowProgram, startsAndKeepsRunningWithNoArguments)
{
    QProcessEnvironment offscreen = withoutDisplay();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("-style"), QStringLiteral("fusion")}}) {
        QProcess process;
        process.setProcessEnvironment(offscreen);
        process.start(QStringLiteral(ZENTRAX_WINDOW), arguments);
        ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
        EXPECT_FALSE(process.waitForFinished(1000))
            << arguments.join(u' ').toStdString() << ": ended with " << process.exitCode() << ": "
            << process.readAllStandardError().toStdString();
        process.kill();
        process.waitForFinished();
    }
}

} // namespace
