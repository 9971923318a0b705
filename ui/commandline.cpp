// SPDX-License-Identifier: MIT
#include "ui/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace zentrax {

namespace {

// The options QGuiApplication, QApplication and the X11 platform plugin take from the command line
// (with one dash or two), declared hidden from the help only so the parser lets them through;
// QApplication reads and removes them later. The first take a value, the second are flags.
// clang-format off
constexpr const char* QtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "session", "qmljsdebugger", "style", "stylesheet",
    "display", "geometry", "title", "icon", "name", "visual"}; // the last six: the X11 plugin's
// clang-format on
constexpr const char* QtFlags[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};

constexpr char HelpEpilogue[] = R"(
Opens the ZeNTRaX window, which encrypts a text with a password into capital hexadecimal ciphertext
text and decrypts such text back. It takes no files and keeps no settings; zentrax-cli does the same
work on standard input and output.

Qt's standard options, such as -platform NAME or -display DISPLAY, are passed on to Qt.
)";

CommandLineOutcome refuse(const QString& reason)
{
    return {2, {}, (QStringLiteral("zentrax: ") + reason + QStringLiteral("; see zentrax --help\n")).toLocal8Bit()};
}

} // namespace

CommandLineOutcome readCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Qt writes its options with one dash ("-platform xcb"); read them whole, not as letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("Encrypts and decrypts a text with a password, in one window."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    parser.addOption(help);
    parser.addOption(version);
    for (const char* name : QtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : QtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    if (!parser.parse(arguments)) {
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.'))) {
            error.chop(1);
        }
        // The parser's sentences start with a capital; this one continues after "zentrax: ".
        if (!error.isEmpty()) {
            error[0] = error[0].toLower();
        }
        return refuse(error);
    }
    if (parser.isSet(help)) {
        return {0, (parser.helpText() + QString::fromLatin1(HelpEpilogue)).toLocal8Bit(), {}};
    }
    if (parser.isSet(version)) {
        const QString text =
            QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
        return {0, (text + QLatin1Char('\n')).toLocal8Bit(), {}};
    }
    if (const QStringList positional = parser.positionalArguments(); !positional.isEmpty()) {
        return refuse(QStringLiteral("takes no arguments, but '%1' was given").arg(positional.first()));
    }
    return {};
}

} // namespace zentrax
