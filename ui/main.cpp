// SPDX-License-Identifier: MIT
// ZeNTRaX: encrypts and decrypts a text with a password, in one small window. Its own command line is
// --help and --version (commandline.h); Qt reads its standard options. It keeps no settings.
#include "cipher/engine.h"
#include "process/nodump.h"
#include "process/standardstreams.h"
#include "ui/commandline.h"
#include "ui/frmmain.h"
#include "ui/guithreadpainting.h"
#include "ui/pictureloader.h"
#include "ui/platformchoice.h"
#include "ui/platformstart.h"
#include "version/version.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <optional>
#include <string>

namespace {

void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("ZeNTRaX"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZENTRAX_VERSION_TEXT));
}

void writeError(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// The command line's answer written out: its status, or 2 with one line when standard output took
// not all of it (a full disk, a closed stream), as for any other failure.
int answer(const zentrax::CommandLineOutcome& outcome)
{
    std::string reason;
    const std::string out = outcome.out.toStdString();
    if (zentrax::standardstreams::writeOutput(out, reason) != out.size()) {
        writeError(QByteArray("zentrax: cannot write standard output: ") + reason.c_str() + '\n');
        return 2;
    }
    writeError(outcome.err);
    return *outcome.exitStatus;
}

} // namespace

int main(int argc, char* argv[])
{
    zentrax::standardstreams::reserve(); // before anything opens a file
    zentrax::makeProcessNonDumpable();   // before any secret is typed or pasted
    zentrax::engine::exitIfRefused("zentrax");
    // The command line is read by a core application first, so --help and --version need no display
    // and open no window; it is gone before the GUI application takes the same arguments.
    {
        const QCoreApplication core(argc, argv);
        setIdentity();
        const zentrax::CommandLineOutcome outcome = zentrax::readCommandLine(QCoreApplication::arguments());
        if (outcome.exitStatus) {
            return answer(outcome);
        }
    }

    zentrax::choosePlatform();
    std::optional<QApplication> app;
    zentrax::startPlatform([&] { app.emplace(argc, argv); }); // no display: one line and status 2
    setIdentity();
    // The desktop entry's name without ".desktop": Wayland compositors find the entry, and its icon, by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZENTRAX_APP_ID));
    QApplication::setWindowIcon(zentrax::pictures::applicationIcon());

    zentrax::paintOnTheGuiThreadOnly();
    zentrax::frmMain window;
    window.show();
    return QApplication::exec();
}
