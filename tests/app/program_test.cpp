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

// The environment has no display, so a program that opened a window before answering would fail here.
TEST(WindowProgram, answersItsOwnOptionsWithoutADisplay)
{
    struct Row
    {
        const char* argument;
        int exitStatus;
        std::string out; // standard output: the whole of it, or its start where whole is false
        bool whole;
        std::string err;
    };
    const Row rows[] = {
        {"--version", 0, "ZeNTRaX 1.00.0003\n", true, ""},
        {"--help", 0, "Usage: ", false, ""},
        {"--frobnicate", 2, "", true, "zentrax: unknown option 'frobnicate'; see zentrax --help\n"},
    };
    for (const Row& row : rows) {
        const ProgramRun run = runWindowProgram({QString::fromLatin1(row.argument)});
        EXPECT_EQ(run.exitStatus, row.exitStatus) << row.argument;
        EXPECT_EQ(row.whole ? run.out : run.out.substr(0, row.out.size()), row.out) << row.argument;
        EXPECT_EQ(run.err, row.err) << row.argument;
    }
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
