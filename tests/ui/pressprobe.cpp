// SPDX-License-Identifier: MIT
// zentrax_press_probe encrypt|decrypt HEADROOM: one Encrypt or Decrypt press on the real window, off
// screen, with the address space allowed to grow by HEADROOM bytes beyond what the window holds once it
// shows a text of 1 Mi code units (or its ciphertext). Ends with the outcome as its exit status
// (pressoutcome.h). A program of its own, since Qt's painting threads do not survive a fork.
#include "cipher/engine.h"
#include "codec/modaes.h"
#include "tests/support/memorylimit.h"
#include "tests/support/mock/recordingmessagebox.h"
#include "tests/support/randomtext.h"
#include "tests/ui/pressoutcome.h"
#include "ui/frmmain.h"
#include "ui/guithreadpainting.h"
#include "ui/plaintextbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <string>

namespace {

using namespace zentrax;
using testing::PressOutcome;

// length code units of words and blanks in lines of about 400 ending in CR LF, as a long letter is.
std::u16string prose(std::size_t length)
{
    testing::RandomText random(14);
    std::u16string text;
    text.reserve(length);
    while (text.size() < length) {
        if (random.pick(80) == 0) {
            text += u"\r\n";
        }
        text.append(1 + random.pick(9), static_cast<char16_t>(u'a' + random.pick(26)));
        text += u' ';
    }
    text.resize(length);
    return text;
}

int press(bool encrypting, std::size_t headroom)
{
    const std::u16string password = u"out of memory";
    const std::u16string text = prose(std::size_t{1} << 20);
    const std::u16string hex = modAES::EncryptToHex(text, password);
    const std::u16string& before = encrypting ? text : hex;
    const std::u16string& after = encrypting ? hex : text;

    testing::RecordingMessageBox box;
    frmMain window(WindowServices{&box, {}, [] {}});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return PressOutcome::NoWindow;
    }
    auto* textBox = window.findChild<PlainTextBox*>(QStringLiteral("txtPlain"));
    auto* passwordBox = window.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    auto* button =
        window.findChild<QPushButton*>(encrypting ? QStringLiteral("cmdEncrypt") : QStringLiteral("cmdDecrypt"));
    textBox->setText(before);
    passwordBox->setText(QString::fromStdU16String(password));
    QApplication::processEvents(); // laid out and painted, as the user sees it before the press

    if (!testing::limitHeadroom(headroom)) {
        return testing::NoMemoryLimit;
    }
    try {
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents(); // the new text laid out and painted
    } catch (...) {
        return PressOutcome::Threw;
    }
    testing::liftMemoryLimit();
    if (passwordBox->text() != QString::fromStdU16String(password) || box.shown > 1) {
        return PressOutcome::Wrong;
    }
    const std::u16string now = textBox->text();
    if (now == before) {
        return PressOutcome::Kept;
    }
    return now == after && box.shown == 0 ? PressOutcome::Replaced : PressOutcome::Wrong;
}

} // namespace

int main(int argc, char** argv)
{
    engine::exitIfRefused(argv[0]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    paintOnTheGuiThreadOnly(); // as the program does
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3 ||
        (arguments[1] != QStringLiteral("encrypt") && arguments[1] != QStringLiteral("decrypt"))) {
        return PressOutcome::Usage;
    }
    return press(arguments[1] == QStringLiteral("encrypt"), arguments[2].toULongLong());
}
