// ZeNTRaX: encrypts and decrypts a text with a password, in one small window. The program takes no
// command line of its own (Qt reads its standard options) and keeps no settings.
#include "engine.h"
#include "frmmain.h"
#include "pictures.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    zentrax::engine::exitIfRefused("zentrax");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZeNTRaX"));
    QApplication::setApplicationVersion(QStringLiteral(ZENTRAX_VERSION_TEXT));
    QApplication::setWindowIcon(zentrax::pictures::applicationIcon());

    zentrax::frmMain window;
    window.show();
    return QApplication::exec();
}
