// SPDX-License-Identifier: MIT
// ZeNTRaX: encrypts and decrypts a text with a password, in one small window. Its own command line is
// --help and --version (commandline.h); Qt reads its standard options. It keeps no settings.
#include "commandline.h"
#include "engine.h"
#include "frmmain.h"
#include "guithreadpainting.h"
#include "nodump.h"
#include "pictureloader.h"
#include "platformchoice.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace {

void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("ZeNTRaX"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZENTRAX_VERSION_TEXT));
}

void write(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    zentrax::makeProcessNonDumpable(); // before any secret is typed or pasted
    zentrax::engine::exitIfRefused("zentrax");
    // The command line is read by a core application first, so --help and --version need no display
    // and open no window; it is gone before the GUI application takes the same arguments.
    {
        const QCoreApplication core(argc, argv);
        setIdentity();
        const zentrax::CommandLineOutcome outcome = zentrax::readCommandLine(QCoreApplication::arguments());
        write(stdout, outcome.out);
        write(stderr, outcome.err);
        if (outcome.exitStatus) {
            return *outcome.exitStatus;
        }
    }

    zentrax::choosePlatform();
    QApplication app(argc, argv);
    setIdentity();
    // The desktop entry's name without ".desktop": Wayland compositors find the entry, and its icon, by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZENTRAX_APP_ID));
    QApplication::setWindowIcon(zentrax::pictures::applicationIcon());

    zentrax::paintOnTheGuiThreadOnly();
    zentrax::frmMain window;
    window.show();
    return QApplication::exec();
}
