// SPDX-License-Identifier: MIT
// Draws the real window off screen into a PNG for the documentation.
//   zentrax_screenshot OUTPUT.png [--demo]
// --demo types a short text and a masked password and waits for the credits banner first.
// Run with QT_QPA_PLATFORM=offscreen to need no display.
#include "ui/frmmain.h"
#include "ui/pictureloader.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && args[2] != QLatin1String("--demo"))) {
        std::fprintf(stderr, "usage: zentrax_screenshot OUTPUT.png [--demo]\n");
        return 2;
    }
    QApplication::setWindowIcon(zentrax::pictures::applicationIcon());
    zentrax::frmMain window;
    window.show();

    if (args.size() == 3) {
        window.findChild<QPlainTextEdit*>(QStringLiteral("txtPlain"))
            ->setPlainText(QStringLiteral("Type or paste a text here, give it a password and press EncRypt.\n"
                                          "DecRypt with the same password gives the text back."));
        window.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("password"));
        window.findChild<QCheckBox*>(QStringLiteral("chkHide"))->setChecked(true);
        window.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    }
    // Long enough for the banner's first tick (500 ms) and for every control to have painted.
    QEventLoop settle;
    QTimer::singleShot(args.size() == 3 ? 800 : 100, &settle, &QEventLoop::quit);
    settle.exec();

    if (!window.grab().save(args[1], "PNG")) {
        std::fprintf(stderr, "zentrax_screenshot: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
