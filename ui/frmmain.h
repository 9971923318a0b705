// SPDX-License-Identifier: MIT
// The program's only window: a text box and a password box, Encrypt and Decrypt, a mask check box,
// Exit, and an About button that shows the credits banner for a few seconds. Encrypt and Decrypt hand
// the work to the text codec (modaes.h); the banner runs on three timers (intervaltimer.h).
#pragma once

#include "ui/qtmessagebox.h"
#include "ui/staleclicks.h"
#include "ui/windowservices.h"

#include <QWidget>

#include <memory>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QProxyStyle;

namespace zentrax {

class PasswordBox;
class PictureButton;
class PlainTextBox;

// The controls carry the window's fixed names, also as their objectName: txtPlain,
// txtPassword, chkHide, cmdEncrypt, cmdDecrypt, Command1 (Exit), Command2 (About), Label1, Image1
// (name banner), Image2 (title banner), Image3 (credits banner), and the timers Timer1 to Timer3.
// Apart from its controls the window holds no state: everything that carries from one event to the
// next is a text, the check box, the banner's shown state or a timer's enabled state.
class frmMain final : public QWidget
{
    Q_OBJECT

public:
    explicit frmMain(WindowServices services = {}, QWidget* parent = nullptr);
    ~frmMain() override;
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The controls, each function a group of them, in the order they lie from back to front.
    void createControls();
    void createBanners();
    void createTextBox();
    void createButtons();
    void createPasswordControls();

    // The window's eight event handlers.
    void cmdEncryptClick();
    void cmdDecryptClick();
    void chkHideClick();
    void Command1Click();
    void Command2Click();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

    // What an Encrypt or Decrypt press hands the text and the password to: the codec's call.
    using PressWork = std::u16string (*)(std::u16string_view text, std::u16string_view password,
                                         modAES::MessageBox& box);
    // One press: reads both boxes, runs work unless one is empty, and puts a non-empty result into the
    // text box; ends whatever work or the boxes throw.
    void press(PressWork work) noexcept;

    [[nodiscard]] std::u16string passwordText() const;

    std::function<void()> m_quit;
    QtMessageBox m_ownBox{this};
    modAES::MessageBox& m_box;
    StaleClickFilter m_staleClicks;

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    PlainTextBox* txtPlain = nullptr;
    PictureButton* cmdEncrypt = nullptr;
    PictureButton* cmdDecrypt = nullptr;
    PictureButton* Command2 = nullptr;
    PictureButton* Command1 = nullptr;
    QLabel* Label1 = nullptr;
    PasswordBox* txtPassword = nullptr;
    QCheckBox* chkHide = nullptr;
    QLabel* Image3 = nullptr;
    std::unique_ptr<IntervalTimer> Timer1;
    std::unique_ptr<IntervalTimer> Timer2;
    std::unique_ptr<IntervalTimer> Timer3;
};

} // namespace zentrax
