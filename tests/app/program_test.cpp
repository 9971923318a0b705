// SPDX-License-Identifier: MIT
// The built zentrax as a user starts it: --help and --version answer without a display, a wrong option
// or an output that takes nothing ends with status 2 and one line, no display ends the same way, and
// with no arguments the window program starts and keeps running.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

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

// How the child's standard output is set up before it starts.
using OutputSetUp = std::function<void(QProcess&)>;

ProgramRun runWindowProgram(const QStringList& arguments, const QProcessEnvironment& environment = withoutDisplay(),
                            const OutputSetUp& output = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (output) {
        output(process);
    }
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

// Standard output full or closed: the answer did not reach it, so it is a failure, told on standard error.
TEST(WindowProgram, failsWithOneLineWhenStandardOutputTakesNothing)
{
    struct Row
    {
        const char* argument;
        const char* output;
        OutputSetUp setUp;
        std::string err;
    };
    const OutputSetUp full = [](QProcess& p) { p.setStandardOutputFile(QStringLiteral("/dev/full")); };
    // Closed in the child as ">&-" closes it, after QProcess has set up its descriptors.
    const OutputSetUp closed = [](QProcess& p) { p.setChildProcessModifier([] { ::close(STDOUT_FILENO); }); };
    const Row rows[] = {
        {"--help", "full", full, "zentrax: cannot write standard output: No space left on device\n"},
        {"--version", "full", full, "zentrax: cannot write standard output: No space left on device\n"},
        {"--help", "closed", closed, "zentrax: cannot write standard output: Bad file descriptor\n"},
        {"--version", "closed", closed, "zentrax: cannot write standard output: Bad file descriptor\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.argument) + ", standard output " + row.output);
        const ProgramRun run = runWindowProgram({QString::fromLatin1(row.argument)}, withoutDisplay(), row.setUp);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.err, row.err);
    }
}

// Whatever keeps the platform from starting, the program ends the same way, without Qt's abort.
TEST(WindowProgram, endsWithOneLineAndStatus2WhenItCannotOpenADisplay)
{
    // A display number no X server here answers: its socket is not there.
    int unused = 990;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused))) {
        ++unused;
    }
    const QString noServer = QStringLiteral(":%1").arg(unused);
    const QTemporaryDir runtime; // a runtime folder without a Wayland compositor's socket
    ASSERT_TRUE(runtime.isValid());
    struct Row
    {
        const char* name;
        QStringList arguments;
        std::vector<std::pair<QString, QString>> variables;
        std::string reason; // the start of what follows "cannot open a display"
    };
    const Row rows[] = {
        {"DISPLAY unset", {}, {}, ": could not connect to display\n"},
        {"-display with no server", {QStringLiteral("-display"), noServer}, {}, ": could not connect to display :"},
        {"DISPLAY with no server", {}, {{QStringLiteral("DISPLAY"), noServer}}, ": could not connect to display :"},
        {"-platform nonexistent", {QStringLiteral("-platform"), QStringLiteral("nonexistent")}, {}, ": "},
        // Without Qt's Wayland plugin, or with it and no compositor: neither opens a window.
        {"QT_QPA_PLATFORM=wayland",
         {},
         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
          {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("zentrax-test-no-such-display")},
          {QStringLiteral("XDG_RUNTIME_DIR"), runtime.path()}},
         ": "},
        // A Wayland session: X11 first, then Wayland; neither is there.
        {"a Wayland session without XWayland",
         {},
         {{QStringLiteral("DISPLAY"), noServer},
          {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("zentrax-test-no-such-display")},
          {QStringLiteral("XDG_RUNTIME_DIR"), runtime.path()}},
         ": could not connect to display :"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QProcessEnvironment environment = withoutDisplay();
        for (const auto& [name, value] : row.variables) {
            environment.insert(name, value);
        }
        const ProgramRun run = runWindowProgram(row.arguments, environment);
        EXPECT_EQ(run.exitStatus, 2) << "ended by a signal, or status " << run.exitStatus;
        const std::string start = "zentrax: cannot open a display" + row.reason;
        EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.err.ends_with('\n')) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Started with no arguments (and with a Qt option), it opens its window and waits for the user: still
// running after a second, until it is ended from outside.
TEST(WindowProgram, startsAndKeepsRunningWithNoArguments)
{
    QProcessEnvironment offscreen = withoutDisplay();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    struct Row
    {
        QStringList arguments;
        std::string said; // on standard error, by Qt as the application started; empty: anything
    };
    const Row rows[] = {
        {{}, ""},
        {{QStringLiteral("-style"), QStringLiteral("fusion")}, ""},
        // What Qt says while the platform starts is held back, and passed on once it has started.
        {{QStringLiteral("-style"), QStringLiteral("zentrax-no-such-style")},
         "invalid style override 'zentrax-no-such-style'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(offscreen);
        process.start(QStringLiteral(ZENTRAX_WINDOW), row.arguments);
        ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
        EXPECT_FALSE(process.waitForFinished(1000))
            << "ended with " << process.exitCode() << ": " << process.readAllStandardError().toStdString();
        process.kill();
        process.waitForFinished();
        const std::string err = process.readAllStandardError().toStdString();
        EXPECT_NE(err.find(row.said), std::string::npos) << err;
    }
}

} // namespace
