// SPDX-License-Identifier: MIT
#include "ui/frmmain.h"

#include "assets/assets.h"
#include "cipher/wipe.h"
#include "codec/modaes.h"
#include "ui/busycursor.h"
#include "ui/captionfit.h"
#include "ui/passwordbox.h"
#include "ui/picturebutton.h"
#include "ui/pictureloader.h"
#include "ui/plaintextbox.h"
#include "ui/qtintervaltimer.h"
#include "ui/staleclicks.h"
#include "ui/windowmanager.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include <chrono>
#include <utility>

namespace zentrax {

namespace {

using namespace std::chrono_literals;

const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor LightGrey(192, 192, 192);

// Passes the codec's message on once the busy pointer is gone, so the user answers the box with the
// normal pointer.
class NormalPointerBox final : public modAES::MessageBox
{
public:
    NormalPointerBox(modAES::MessageBox& box, BusyCursor& busy) noexcept : m_box(box), m_busy(busy) {}

    void information(std::u16string_view prompt, std::u16string_view title) noexcept override
    {
        m_busy.release();
        m_box.information(prompt, title);
    }

private:
    modAES::MessageBox& m_box;
    BusyCursor& m_busy;
};

QLabel* picture(QWidget* parent, const QString& name, const char* path, const QString& accessibleName,
                const QString& description)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(pictures::load(path, parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAccessibleName(accessibleName);
    label->setAccessibleDescription(description);
    return label;
}

PictureButton* button(QWidget* parent, const QString& name, const char* face, const QString& accessibleName,
                      const QString& description)
{
    auto* b = new PictureButton(pictures::load(face, parent->devicePixelRatioF()), accessibleName, parent);
    b->setObjectName(name);
    b->setAccessibleDescription(description);
    return b;
}

// How assistive tools see the window: as a window (AT-SPI's "frame") named by its title, which they
// announce when it becomes active. Qt takes a plain QWidget, and so frmMain, for a "client" area (a
// "filler"), which they pass over. Qt asks each class of an object in turn, frmMain's first.
QAccessibleInterface* accessibleWindow(const QString& className, QObject* object)
{
    if (className != QLatin1String(frmMain::staticMetaObject.className())) {
        return nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    return widget != nullptr ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
}

void setColours(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours)
{
    QPalette palette = widget->palette();
    for (const auto& [role, colour] : colours) {
        palette.setColor(role, colour);
    }
    widget->setPalette(palette);
}

} // namespace

frmMain::frmMain(WindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      m_quit(services.quit ? std::move(services.quit) : [] { QCoreApplication::exit(0); }),
      m_box(services.messageBox != nullptr ? *services.messageBox : m_ownBox)
{
    [[maybe_unused]] static const bool accessibleAsAWindow = (QAccessible::installFactory(accessibleWindow), true);
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane AES Implementation"));
    setWindowIcon(pictures::applicationIcon());
    // Qt exempts Qt::Tool windows from quitting when the last window closes; this is the program's only
    // window, so closing it by the window system's means ends the program.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFixedSize(633, 257);
    setColours(this, {{QPalette::Window, Black}});
    setAutoFillBackground(true);

    createControls();
    for (QWidget* pressable : {cmdEncrypt, cmdDecrypt, Command1, Command2}) {
        m_staleClicks.watch(pressable);
    }

    TimerFactory timers = services.timers ? std::move(services.timers) : QtIntervalTimer::factory();
    Timer1 = timers(*this, QStringLiteral("Timer1"), 500ms, [this] { Timer1Timer(); });
    Timer2 = timers(*this, QStringLiteral("Timer2"), 3500ms, [this] { Timer2Timer(); });
    Timer3 = timers(*this, QStringLiteral("Timer3"), 3500ms, [this] { Timer3Timer(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()).topLeft());
    }
    txtPlain->setFocus();
}

frmMain::~frmMain() = default;

void frmMain::createControls()
{
    // Created from back to front: a later control lies over an earlier one where they meet
    // (txtPassword over the last pixel row of Label1).
    createBanners();
    createTextBox();
    createButtons();
    createPasswordControls();
    Image3 = picture(this, QStringLiteral("Image3"), assets::CreditsBanner, QStringLiteral("Credits"),
                     QStringLiteral("Credits banner naming the program's authors, in cyan light"));
    Image3->setGeometry(320, 232, 300, 20);
    Image3->hide();

    // Tab order: the text, the password, the mask, Encrypt, Decrypt, Exit, About, and round again.
    setTabOrder(txtPlain, txtPassword);
    setTabOrder(txtPassword, chkHide);
    setTabOrder(chkHide, cmdEncrypt);
    setTabOrder(cmdEncrypt, cmdDecrypt);
    setTabOrder(cmdDecrypt, Command1);
    setTabOrder(Command1, Command2);
}

void frmMain::createBanners()
{
    Image1 = picture(this, QStringLiteral("Image1"), assets::NameBanner, QStringLiteral("ZeNTRaX"),
                     QStringLiteral("The name ZeNTRaX, one letter below the other, in green light"));
    Image1->setGeometry(8, 0, 75, 200);

    Image2 =
        picture(this, QStringLiteral("Image2"), assets::TitleBanner, QStringLiteral("Advanced Encryption Standard"),
                QStringLiteral("Title banner: -=[AES]AdvanceD[AES]EncryptioN[AES]StandarD[AES]=- in red"));
    Image2->setGeometry(176, 0, 355, 15);
}

void frmMain::createTextBox()
{
    txtPlain = new PlainTextBox(this);
    txtPlain->setObjectName(QStringLiteral("txtPlain"));
    txtPlain->setAccessibleName(QStringLiteral("Text"));
    txtPlain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtPlain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setColours(txtPlain, {{QPalette::Base, Black}, {QPalette::Text, LightGrey}});
    txtPlain->setGeometry(104, 16, 513, 185);
}

void frmMain::createButtons()
{
    cmdEncrypt = button(this, QStringLiteral("cmdEncrypt"), assets::EncryptFace, QStringLiteral("Encrypt"),
                        QStringLiteral("Replaces the text by its ciphertext under the password"));
    cmdEncrypt->setGeometry(104, 208, 89, 17);
    cmdDecrypt = button(this, QStringLiteral("cmdDecrypt"), assets::DecryptFace, QStringLiteral("Decrypt"),
                        QStringLiteral("Replaces the ciphertext by the text it came from"));
    cmdDecrypt->setGeometry(208, 208, 89, 17);
    Command2 = button(this, QStringLiteral("Command2"), assets::AboutFace, QStringLiteral("About"),
                      QStringLiteral("Shows the credits for a few seconds"));
    Command2->setGeometry(424, 208, 89, 17);
    Command1 = button(this, QStringLiteral("Command1"), assets::ExitFace, QStringLiteral("Exit"),
                      QStringLiteral("Ends the program"));
    Command1->setGeometry(528, 208, 89, 17);

    connect(cmdEncrypt, &QPushButton::clicked, this, [this] { cmdEncryptClick(); });
    connect(cmdDecrypt, &QPushButton::clicked, this, [this] { cmdDecryptClick(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2Click(); });
}

void frmMain::createPasswordControls()
{
    Label1 = new QLabel(QStringLiteral("Password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    setColours(Label1, {{QPalette::WindowText, Red}});
    Label1->setGeometry(8, 216, 57, 17);
    fitCaption(*Label1);

    txtPassword = new PasswordBox(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setGeometry(8, 232, 137, 19);
    Label1->setBuddy(txtPassword); // assistive technology reads the label as the box's name

    chkHide = new QCheckBox(QStringLiteral("M4sk P4ssw0rd"), this);
    chkHide->setObjectName(QStringLiteral("chkHide"));
    // A check box fills its background with the Button role.
    setColours(chkHide, {{QPalette::Window, Black}, {QPalette::Button, Black}, {QPalette::WindowText, Red}});
    chkHide->setAutoFillBackground(true);
    chkHide->setGeometry(152, 232, 97, 17);
    fitCaption(*chkHide);
    connect(chkHide, &QCheckBox::toggled, this, [this] { chkHideClick(); });
}

void frmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        keepOffTaskbar(*this); // the native window exists here but is not mapped yet
        // The program's only window takes the focus, so the caret is in the text box.
        activate(*this);
    }
}

void frmMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        correctPosition(*this); // placed by the window manager by now
    }
}

std::u16string frmMain::passwordText() const
{
    const QString text = txtPassword->text();
    return std::u16string(QStringView(text).utf16(), static_cast<std::size_t>(text.size()));
}

void frmMain::cmdEncryptClick()
{
    press([](std::u16string_view text, std::u16string_view password, modAES::MessageBox&) {
        return modAES::EncryptToHex(text, password);
    });
}

void frmMain::cmdDecryptClick()
{
    // A line break or blanks around the digits, as they come when copied from a terminal or a file.
    press([](std::u16string_view text, std::u16string_view password, modAES::MessageBox& box) {
        return modAES::DecryptFromHex(text, password, box, ciphertext::Spaces::Around);
    });
}

void frmMain::press(PressWork work) noexcept
{
    const PressEnd end(m_staleClicks);
    // Memory may run out anywhere in a press: reading the boxes, in the codec (which then gives the
    // empty text), making the box's new text. The text is as it was then (setText puts it back), the
    // password box is only read, and the press ends as when the codec gives the empty text: nothing
    // changes and nothing is shown.
    try {
        BusyCursor busy;
        std::u16string text = txtPlain->text();
        const ScopedWipe wipeBoxText(text);
        std::u16string password = passwordText();
        const ScopedWipe wipePassword(password);
        if (password.empty() || text.empty()) {
            return;
        }
        NormalPointerBox box(m_box, busy);
        std::u16string result = work(text, password, box);
        const ScopedWipe wipeResult(result);
        if (!result.empty()) {
            txtPlain->setText(result, text);
        }
    } catch (...) {
    }
}

void frmMain::chkHideClick()
{
    // Only how the password shows changes; the password itself stays as typed.
    txtPassword->setEchoMode(chkHide->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
}

void frmMain::Command1Click()
{
    m_quit();
}

// The credits banner. The four handlers below are the whole sequence: each sets fixed values and reads
// nothing, and the sequence's state is the three timers' enabled states and Image3's shown state.
// One press: Timer1 ticks 0.5 s later and shows the banner and starts Timer2; Timer2 ticks 3.5 s after
// that, hides it, stops Timer1 and starts Timer3; 3.5 s later Timer3 stops Timer2 and itself. A press
// while Timer1 runs changes nothing, since enabling an enabled timer leaves its countdown running.

void frmMain::Command2Click()
{
    Timer1->setEnabled(true);
}

void frmMain::Timer1Timer()
{
    Image3->show();
    Timer2->setEnabled(true);
}

void frmMain::Timer2Timer()
{
    Image3->hide();
    Timer1->setEnabled(false);
    Timer3->setEnabled(true);
}

void frmMain::Timer3Timer()
{
    Timer2->setEnabled(false);
    Timer3->setEnabled(false);
}

} // namespace zentrax
