// SPDX-License-Identifier: MIT
// The main window driven through its real widgets: its shape and controls, the keyboard, the mask,
// Encrypt and Decrypt against known ciphertexts, the invalid-password box, and the exact text.
#include "codec/modaes.h"
#include "tests/support/codecvectors.h"
#include "tests/support/testdata.h"
#include "tests/ui/windowfixture.h"
#include "ui/frmmain.h"
#include "ui/plaintextbox.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zentrax::testing {
namespace {

using modAES::EncryptToHex;

// Whether some pixel of image inside area is close to colour (text is drawn antialiased).
bool hasPixelNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=.
    // QRect(106, 18, 200, 20) is searched over x 106 to 305 and y 18 to 37. All three channels
    // must be near at the same pixel: (230, 20, 10) counts as red at a tolerance of 30, (220, 0,
    // 0) does not.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance) {
                return true;
            }
        }
    }
    return false;
}

// ---- shape, controls and initial state ----

TEST_F(WindowTest, isABorderlessFixedBlackWindowCentredOnTheScreen)
{
    // Equal minimum and maximum sizes are what keep the window from being resized, so all three
    // sizes are checked.
    EXPECT_EQ(window->size(), QSize(633, 257));
    EXPECT_EQ(window->frameGeometry(), window->geometry()) << "all client area";
    EXPECT_EQ(window->minimumSize(), QSize(633, 257));
    EXPECT_EQ(window->maximumSize(), QSize(633, 257));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->windowType(), Qt::Tool) << "kept out of the taskbar";
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->windowTitle(), "Quorvane AES Implementation");

    const QRect screen = window->screen()->availableGeometry();
    // QRect::center() rounds to whole pixels, so a window that is centred correctly can still be
    // off by one in each direction.
    EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(window->geometry().center().y() - screen.center().y()), 1);

    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0, 0, 0));
    const QImage shot = window->grab().toImage();
    // The points lie in the gaps between the controls listed in controlsStandAtTheirPlaces. For
    // example (95, 100) is right of Image1, which ends at x 82, and left of txtPlain, which starts
    // at 104. Moving a control may mean moving a point. The picture is read in device pixels, so
    // the points match widget coordinates at a device pixel ratio of 1.
    for (const QPoint p : {QPoint(95, 100), QPoint(300, 204), QPoint(630, 100), QPoint(270, 240)}) {
        EXPECT_EQ(shot.pixelColor(p), QColor(0, 0, 0)) << "at " << p.x() << "," << p.y();
    }
}

TEST_F(WindowTest, iconHasBothSizes)
{
    // The test asks only that both sizes are present; the icon may hold others too.
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
}

// One row of the layout table. The geometry is relative to the window, and kind is the class name
// with its namespace as Qt's meta-object reports it.
struct Place
{
    const char* name;
    const char* kind;
    QRect geometry;
};

TEST_F(WindowTest, controlsStandAtTheirPlaces)
{
    // clang-format off
    const Place places[] = {
        {"Image1",      "QLabel",                 {8, 0, 75, 200}},
        {"Image2",      "QLabel",                 {176, 0, 355, 15}},
        {"txtPlain",    "zentrax::PlainTextBox",  {104, 16, 513, 185}},
        {"cmdEncrypt",  "zentrax::PictureButton", {104, 208, 89, 17}},
        {"cmdDecrypt",  "zentrax::PictureButton", {208, 208, 89, 17}},
        {"Command2",    "zentrax::PictureButton", {424, 208, 89, 17}},
        {"Command1",    "zentrax::PictureButton", {528, 208, 89, 17}},
        {"Label1",      "QLabel",                 {8, 216, 57, 17}},
        {"txtPassword", "zentrax::PasswordBox",   {8, 232, 137, 19}},
        {"chkHide",     "QCheckBox",              {152, 232, 97, 17}},
        {"Image3",      "QLabel",                 {320, 232, 300, 20}},
    };
    // clang-format on
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        auto* w = child<QWidget>(p.name);
        // A missing control must end the test here, since the checks below dereference the
        // pointer.
        ASSERT_NE(w, nullptr);
        // The meta-object names the object's own class, so a subclass that declares Q_OBJECT does
        // not pass for its base.
        EXPECT_STREQ(w->metaObject()->className(), p.kind);
        EXPECT_EQ(w->parentWidget(), window.get());
        EXPECT_EQ(w->geometry(), p.geometry);
        EXPECT_TRUE(w->isEnabled());
        // isHidden() tells whether the control itself was hidden, not whether it can be seen on
        // the screen. The string_view makes this a comparison of characters; two const char* would
        // compare addresses.
        EXPECT_EQ(w->isHidden(), std::string_view(p.name) == "Image3");
        EXPECT_TRUE(w->toolTip().isEmpty());
    }
}

TEST_F(WindowTest, controlsStartInTheirInitialStates)
{
    auto* text = child<PlainTextBox>("txtPlain");
    EXPECT_TRUE(text->text().empty());
    EXPECT_FALSE(text->isReadOnly());
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(text->maximumBlockCount(), 0) << "no limit";

    auto* password = child<QLineEdit>("txtPassword");
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(password->maxLength(), 32767) << "the classic limit of a one-line box";
    EXPECT_FALSE(password->isReadOnly());

    auto* mask = child<QCheckBox>("chkHide");
    EXPECT_EQ(mask->text(), "M4sk P4ssw0rd");
    EXPECT_FALSE(mask->isChecked());
    EXPECT_EQ(child<QLabel>("Label1")->text(), "Password:");

    for (const char* name : {"cmdEncrypt", "cmdDecrypt", "Command1", "Command2"}) {
        SCOPED_TRACE(name);
        auto* b = child<QPushButton>(name);
        EXPECT_TRUE(b->text().isEmpty()) << "a caption";
        // Qt lets Enter press a default or auto-default button in a dialog. Both are off here, and
        // enterAndEscPressNoButton checks the effect with real keys.
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }
    EXPECT_TRUE(child<QLabel>("Image3")->isHidden());
    EXPECT_EQ(quits, 0);
}

// One palette entry to check: Base is the background of a text field, WindowText the colour of a
// caption.
struct Colour
{
    const char* name;
    QPalette::ColorRole role;
    QColor colour;
};

TEST_F(WindowTest, controlsHaveTheirColours)
{
    const QColor black(0, 0, 0);
    const QColor red(255, 0, 0);
    const QColor grey(192, 192, 192);
    // clang-format off
    const Colour colours[] = {
        {"txtPlain", QPalette::Base,       black},
        {"txtPlain", QPalette::Text,       grey},
        {"Label1",   QPalette::WindowText, red},
        {"chkHide",  QPalette::WindowText, red},
        {"chkHide",  QPalette::Button,     black},
    };
    // clang-format on
    for (const Colour& c : colours) {
        // This checks only what the palette holds. A style may paint something else, so the
        // picture taken further down checks the pixels as well.
        EXPECT_EQ(child<QWidget>(c.name)->palette().color(c.role), c.colour) << c.name << " role " << c.role;
    }
    EXPECT_FALSE(child<QLabel>("Label1")->autoFillBackground()) << "the label is transparent";

    auto* text = child<PlainTextBox>("txtPlain");
    // Text is needed before its colour can be seen. Wide letters give pixels near the full grey,
    // where thin antialiased strokes might only give darker mixtures with the black behind them.
    QTest::keyClicks(text, "MMMMMMMM");
    const QImage shot = window->grab().toImage();
    EXPECT_TRUE(hasPixelNear(shot, child<QWidget>("Label1")->geometry(), red, 30)) << "red password caption";
    EXPECT_TRUE(hasPixelNear(shot, child<QWidget>("chkHide")->geometry(), red, 30)) << "red mask caption";
    // chkHide ends at (248, 248), so this reads (247, 247), a corner that shows the background of
    // the check box.
    EXPECT_EQ(shot.pixelColor(child<QWidget>("chkHide")->geometry().bottomRight() - QPoint(1, 1)), black);
    EXPECT_TRUE(hasPixelNear(shot, QRect(106, 18, 200, 20), grey, 20)) << "light grey text";
    // The point is inside txtPlain, far below the single line just typed.
    EXPECT_EQ(shot.pixelColor(400, 150), black) << "black text box";
}

TEST_F(WindowTest, picturesHaveTheirSizes)
{
    const std::pair<const char*, QSize> pictures[] = {
        {"Image1", {75, 200}}, {"Image2", {355, 15}}, {"Image3", {300, 20}}};
    for (const auto& [name, size] : pictures) {
        // The size is taken after dividing by the pixmap's own pixel ratio, so a 150 by 400 pixmap
        // made for a ratio of 2 still counts as 75 by 200.
        EXPECT_EQ(child<QLabel>(name)->pixmap().deviceIndependentSize().toSize(), size) << name;
    }
}

TEST_F(WindowTest, controlsHaveNamesForAssistiveTechnology)
{
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window) << "announced as a window when it becomes active";
    EXPECT_EQ(frame->text(QAccessible::Name), "Quorvane AES Implementation");
    const std::pair<const char*, const char*> buttons[] = {
        {"cmdEncrypt", "Encrypt"}, {"cmdDecrypt", "Decrypt"}, {"Command2", "About"}, {"Command1", "Exit"}};
    for (const auto& [name, accessibleName] : buttons) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(child<QWidget>(name));
        ASSERT_NE(a, nullptr);
        // The buttons have no caption, as controlsStartInTheirInitialStates checks, so a screen
        // reader depends on a name given to them separately.
        EXPECT_EQ(a->text(QAccessible::Name), accessibleName);
        EXPECT_EQ(a->role(), QAccessible::Button);
    }
    for (const char* name : {"Image1", "Image2", "Image3"}) {
        EXPECT_FALSE(child<QWidget>(name)->accessibleDescription().isEmpty()) << name;
    }
    auto* password = child<QLineEdit>("txtPassword");
    // Qt names a field without an accessible name of its own after the label whose buddy it is. If
    // this link is lost, the password box can end up announced without a name.
    EXPECT_EQ(child<QLabel>("Label1")->buddy(), password);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(password);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(QAccessible::Name), "Password:");
}

// ---- the keyboard ----

TEST_F(WindowTest, tabWalksTheControlsInOrderAndRoundAgain)
{
    // QApplication::focusWidget() is null while no window of the program is active, and the key
    // clicks below are sent to whatever it returns.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(QApplication::focusWidget(), child<QWidget>("txtPlain")) << "the caret starts in the text box";

    // The last entry is the starting control, so the seventh Tab also proves that the walk closes
    // into a ring.
    const std::vector<const char*> order{"txtPassword", "chkHide",  "cmdEncrypt", "cmdDecrypt",
                                         "Command1",    "Command2", "txtPlain"};
    for (const char* name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
    // The focus is on txtPlain, the first entry in reverse, so the walk back starts one further
    // on, at Command2. Six steps lead to txtPassword, and the Backtab after the loop closes the
    // ring again.
    for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), *it);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "txtPlain");
    // One Tab and one Backtab were sent while the text box had the focus; neither may have been
    // taken as input.
    EXPECT_TRUE(plainText().empty()) << "Tab typed into the text box";
    for (const char* name : {"Label1", "Image1", "Image2", "Image3"}) {
        EXPECT_EQ(child<QWidget>(name)->focusPolicy(), Qt::NoFocus) << name;
    }
}

TEST_F(WindowTest, enterAndEscPressNoButton)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Both boxes are filled because Encrypt and Decrypt do nothing when either is empty, and a
    // press by mistake would then leave the text as it was.
    QTest::keyClicks(child<QWidget>("txtPlain"), "Hello");
    QTest::keyClicks(child<QWidget>("txtPassword"), "secret");
    // A QSignalSpy cannot be copied or moved, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (const char* name : {"cmdEncrypt", "cmdDecrypt", "Command1", "Command2"}) {
        clicks.push_back(std::make_unique<QSignalSpy>(child<QPushButton>(name), &QPushButton::clicked));
    }
    // txtPlain is left out because Enter has a meaning there; see enterInTheTextBoxStartsANewLine.
    for (const char* name : {"txtPassword", "chkHide", "cmdEncrypt", "cmdDecrypt", "Command1", "Command2"}) {
        SCOPED_TRACE(name);
        child<QWidget>(name)->setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        // The keys must not move the focus either, or the later keys of the row would reach
        // another control.
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
    for (const auto& spy : clicks) {
        EXPECT_EQ(spy->count(), 0);
    }
    EXPECT_EQ(plainText(), u"Hello");
    EXPECT_FALSE(child<QCheckBox>("chkHide")->isChecked());
    // A press of Command2 enables Timer1, so a disabled timer is a second sign that About was not
    // pressed.
    EXPECT_FALSE(clock.isEnabled("Timer1"));
    EXPECT_EQ(quits, 0);
    // Escape closes a QDialog by default; this window has to stay open.
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowTest, enterInTheTextBoxStartsANewLine)
{
    auto* text = child<PlainTextBox>("txtPlain");
    QTest::keyClicks(text, "ab");
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "cd");
    QTest::keyClick(text, Qt::Key_Enter);
    QTest::keyClick(text, Qt::Key_Escape);
    // Return and the keypad's Enter each add a CR LF, and Escape adds nothing. The three blocks
    // are "ab", "cd" and the empty line after the last break.
    EXPECT_EQ(plainText(), u"ab\r\ncd\r\n");
    EXPECT_EQ(text->document()->blockCount(), 3);
}

// ---- the mask ----

TEST_F(WindowTest, maskShowsAnAsteriskPerCharacterAndKeepsThePassword)
{
    auto* password = child<QLineEdit>("txtPassword");
    auto* mask = child<QCheckBox>("chkHide");
    QTest::keyClicks(password, "s3cr et");
    EXPECT_EQ(password->displayText(), "s3cr et");

    QTest::mouseClick(mask, Qt::LeftButton);
    ASSERT_TRUE(mask->isChecked());
    // There is one asterisk for each of the seven characters, the blank included, and text() still
    // gives the real password.
    EXPECT_EQ(password->displayText(), "*******");
    EXPECT_EQ(password->text(), "s3cr et");
    // In password mode some styles make Qt show the last typed character for a moment. Typing
    // while the mask is on catches that.
    QTest::keyClicks(password, "!");
    EXPECT_EQ(password->displayText(), "********") << "the last character typed shows at once as '*'";

    QTest::mouseClick(mask, Qt::LeftButton);
    ASSERT_FALSE(mask->isChecked());
    EXPECT_EQ(password->displayText(), "s3cr et!");
    EXPECT_EQ(password->text(), "s3cr et!");
}

TEST_F(WindowTest, maskDoesNotChangeWhatEncryptGives)
{
    auto* text = child<PlainTextBox>("txtPlain");
    QTest::keyClicks(text, "Hello");
    QTest::keyClicks(child<QLineEdit>("txtPassword"), "secret");
    // Encrypt runs masked and Decrypt unmasked. Were the password taken from displayText(), the
    // first would use "******" and miss the known ciphertext.
    QTest::mouseClick(child<QCheckBox>("chkHide"), Qt::LeftButton);
    click("cmdEncrypt");
    EXPECT_EQ(plainText(), u16(helloCiphertext()));
    QTest::mouseClick(child<QCheckBox>("chkHide"), Qt::LeftButton);
    click("cmdDecrypt");
    EXPECT_EQ(plainText(), u"Hello");
    EXPECT_EQ(child<QLineEdit>("txtPassword")->text(), "secret");
}

// ---- Encrypt and Decrypt ----

TEST_F(WindowTest, encryptAndDecryptGiveTheKnownCiphertexts)
{
    const std::vector<CodecVector> rows = codecVectors();
    // With no rows the loop would run nothing and the test would pass.
    ASSERT_FALSE(rows.empty());
    for (const CodecVector& row : rows) {
        SCOPED_TRACE(row.note);
        pasteInto(child<QWidget>("txtPlain"), row.text);
        pasteInto(child<QWidget>("txtPassword"), row.password);
        // The same window serves all rows. This makes sure that the paste replaced the previous
        // row's text and arrived unchanged, so that a failure below points to Encrypt and not to
        // the input.
        ASSERT_EQ(plainText(), row.text);
        click("cmdEncrypt");
        EXPECT_EQ(plainText(), u16(row.ciphertext));
        click("cmdDecrypt");
        EXPECT_EQ(plainText(), row.text);
        EXPECT_EQ(utext(child<QLineEdit>("txtPassword")->text()), row.password);
    }
    // The counter is never reset in the loop, so one box in any row fails here.
    EXPECT_EQ(box.shown, 0);
}

TEST_F(WindowTest, typedLineBreaksReachTheCodecAsCrLf)
{
    auto* text = child<PlainTextBox>("txtPlain");
    QTest::keyClicks(text, "line one");
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "line two");
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(child<QLineEdit>("txtPassword"), "crlf");
    click("cmdEncrypt");
    // The break typed last counts as well: the codec must receive both CR LF pairs, not a single
    // '\n' or a trimmed end.
    EXPECT_EQ(plainText(), u16(knownCiphertext(u"line one\r\nline two\r\n", u"crlf")));
}

TEST_F(WindowTest, encryptTwiceEncryptsTheCiphertextAndDecryptTwiceLeadsBack)
{
    QTest::keyClicks(child<QWidget>("txtPlain"), "x");
    QTest::keyClicks(child<QWidget>("txtPassword"), "pw");
    click("cmdEncrypt");
    // One character is 2 bytes, 6 with the 4 bytes of framing, and fills up to one block of 32
    // bytes, which is 64 digits.
    EXPECT_EQ(plainText().size(), 64u);
    click("cmdEncrypt");
    // 132 bytes need five blocks of 32, so 160 bytes or 320 digits.
    EXPECT_EQ(plainText().size(), 320u) << "64 digits are 128 bytes, 132 framed, 5 blocks";
    click("cmdDecrypt");
    EXPECT_EQ(plainText().size(), 64u);
    click("cmdDecrypt");
    EXPECT_EQ(plainText(), u"x");
}

TEST_F(WindowTest, aTextOfBlanksOrLineBreaksIsNotEmpty)
{
    auto* text = child<PlainTextBox>("txtPlain");
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(child<QWidget>("txtPassword"), "p");
    // The text is a single CR LF. If the window trimmed it before testing for emptiness, Encrypt
    // would do nothing and the text would stay two units long.
    click("cmdEncrypt");
    EXPECT_EQ(plainText(), EncryptToHex(u"\r\n", u"p"));
    EXPECT_EQ(plainText().size(), 64u);
}

struct EmptyCase
{
    const char* name;
    std::u16string text;
    std::u16string password;
};

TEST_F(WindowTest, emptyTextOrPasswordDoesNothing)
{
    // A real ciphertext lets one row give Decrypt something it could read, so that only the
    // missing password can stop it.
    const std::u16string hex = EncryptToHex(u"Hello", u"secret");
    const EmptyCase cases[] = {
        {"both empty", u"", u""},
        {"no password", u"Hello", u""},
        {"no password, ciphertext", hex, u""},
        {"no text", u"", u"secret"},
    };
    for (const EmptyCase& c : cases) {
        for (const char* button : {"cmdEncrypt", "cmdDecrypt"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + button);
            child<PlainTextBox>("txtPlain")->setText(c.text);
            child<QLineEdit>("txtPassword")->setText(qtext(c.password));
            click(button);
            EXPECT_EQ(plainText(), c.text);
            EXPECT_EQ(utext(child<QLineEdit>("txtPassword")->text()), c.password);
        }
    }
    // None of the eight presses, four cases with two buttons each, may report an empty field as a
    // wrong password.
    EXPECT_EQ(box.shown, 0);
}

TEST_F(WindowTest, wrongPasswordShowsTheBoxOnceAndKeepsEverything)
{
    const std::u16string hex = EncryptToHex(u"Hello", u"secret");
    child<PlainTextBox>("txtPlain")->setText(hex);
    QTest::keyClicks(child<QWidget>("txtPassword"), "wrong");
    // The mask is switched on first so that the last check can tell a state that was kept from one
    // that was reset to its initial value.
    QTest::mouseClick(child<QCheckBox>("chkHide"), Qt::LeftButton);
    click("cmdDecrypt");
    EXPECT_EQ(box.shown, 1);
    EXPECT_EQ(box.prompt, u"[AES] Invalid password.");
    EXPECT_EQ(box.title, u"Error");
    EXPECT_FALSE(busyPointerWhileBoxShown) << "the busy pointer must be gone before the box shows";
    EXPECT_EQ(plainText(), hex);
    EXPECT_EQ(child<QLineEdit>("txtPassword")->text(), "wrong");
    EXPECT_TRUE(child<QCheckBox>("chkHide")->isChecked());
}

struct MalformedCase
{
    const char* reason;
    std::u16string text;
    std::u16string password;
    bool box;
};

// Whatever Decrypt is given, the text and the password stay exactly as they were, and the box shows
// only where the digits were read but gave no message. One row for each of the codec's kinds of
// refusal (its own test holds the full table of outcomes): here the window's side of each.
TEST_F(WindowTest, decryptOfTextThatIsNotCiphertextKeepsTheText)
{
    // Twelve characters are 24 bytes, 28 with the framing, so the ciphertext is one block of 64
    // digits. The rows below rely on that length.
    const std::u16string hex = EncryptToHex(u"Hello, world", u"secret");
    std::u16string notADigit = hex;
    // Units 30 and 31 form one whole pair, and the length stays 64, so the row cannot be refused
    // for an odd length.
    notADigit.replace(30, 2, u"-+");
    const MalformedCase cases[] = {
        {"odd length", hex.substr(1), u"secret", false},
        {"a pair that is not digits", notADigit, u"secret", false},
        {"a line break between the digits", hex.substr(0, 32) + u"\r\n" + hex.substr(32), u"secret", false},
        {"digits that are not whole blocks", hex.substr(0, 62), u"secret", true},
        {"a wrong password", hex, u"Secret", true},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.reason);
        // The counter goes back to zero for each row, so the check at the end sees this row's
        // press alone.
        box.shown = 0;
        child<PlainTextBox>("txtPlain")->setText(c.text);
        child<QLineEdit>("txtPassword")->setText(qtext(c.password));
        click("cmdDecrypt");
        EXPECT_EQ(plainText(), c.text);
        EXPECT_EQ(utext(child<QLineEdit>("txtPassword")->text()), c.password);
        EXPECT_EQ(box.shown, c.box ? 1 : 0);
    }
}

TEST(WindowMessageBox, wrongPasswordShowsAModalInformationBoxWithOneOkButton)
{
    frmMain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* text = window.findChild<PlainTextBox*>("txtPlain");
    const std::u16string hex = EncryptToHex(u"Hello", u"secret");
    text->setText(hex);
    window.findChild<QLineEdit*>("txtPassword")->setText("wrong");

    // What the timer below saw while the box was open. The defaults are values that fail the
    // checks, such as no icon, not modal and a busy pointer, so a box that never appeared cannot
    // pass.
    struct Seen
    {
        int boxes = 0;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString prompt;
        int buttons = 0;
        bool okButton = false;
        Qt::WindowModality modality = Qt::NonModal;
        bool busyPointer = true;
        QWidget* parent = nullptr;
        QPoint centre;
    } seen;
    // Answers the box from inside its own event loop.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer may tick before the box is up or after it has closed; such ticks are passed
        // over.
        if (shown == nullptr) {
            return;
        }
        // Everything is recorded before OK is clicked, since the box may no longer exist
        // afterwards. A second box would be answered as well and raise the count to 2.
        ++seen.boxes;
        seen.icon = shown->icon();
        seen.title = shown->windowTitle();
        seen.prompt = shown->text();
        seen.buttons = static_cast<int>(shown->buttons().size());
        seen.okButton = shown->button(QMessageBox::Ok) != nullptr;
        seen.modality = shown->windowModality();
        seen.busyPointer = QGuiApplication::overrideCursor() != nullptr;
        seen.parent = shown->parentWidget();
        seen.centre = shown->geometry().center();
        QTest::mouseClick(shown->button(QMessageBox::Ok), Qt::LeftButton);
    });
    answer.start(10);
    // This click returns only when the box has been answered, so the timer must already be
    // running; otherwise the test would wait here for good.
    QTest::mouseClick(window.findChild<QPushButton*>("cmdDecrypt"), Qt::LeftButton);
    answer.stop();

    EXPECT_EQ(seen.boxes, 1);
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.title, "Error");
    EXPECT_EQ(seen.prompt, "[AES] Invalid password.");
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.okButton);
    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
    EXPECT_FALSE(seen.busyPointer);
    EXPECT_EQ(seen.parent, &window) << "a dialog of the window";
    // The distance is the sum of both directions, which allows one pixel of rounding in each.
    EXPECT_LE((seen.centre - window.geometry().center()).manhattanLength(), 2) << "centred over the window";
    EXPECT_EQ(text->text(), hex);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The window system hands the activation back in its own time, so the test waits for it. Until
    // then focusWidget() could be null and the next check would fail.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QPushButton*>("cmdDecrypt")) << "the pressed button";
}

// ---- the exact text ----

TEST_F(WindowTest, typedTextRoundTripsExactly)
{
    auto* text = child<PlainTextBox>("txtPlain");
    // A no-break space, a tab, a line break typed with Enter, and a character outside the BMP.
    pasteInto(text, u"a\u00A0b\tc");
    // The caret is moved to the end explicitly, so the line break and the typed text follow the
    // "c" wherever the paste left it.
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Return);
    typeText(text, u"d\U0001F600 ");
    // QPlainTextEdit::toPlainText() turns a no-break space into an ordinary blank and gives line
    // breaks as '\n', so text read that way would not match. The character U+1F600 is two code
    // units, and the blank at the end must not be trimmed.
    const std::u16string typed = u"a\u00A0b\tc\r\nd\U0001F600 ";
    ASSERT_EQ(plainText(), typed);
    QTest::keyClicks(child<QWidget>("txtPassword"), "pw");

    click("cmdEncrypt");
    const std::u16string ciphertext = plainText();
    EXPECT_EQ(ciphertext, EncryptToHex(typed, u"pw"));
    click("cmdDecrypt");
    EXPECT_EQ(plainText(), typed);
    ASSERT_EQ(text->document()->blockCount(), 2) << "CR LF shows as one line break";
    EXPECT_EQ(text->document()->firstBlock().text(), QString::fromUtf16(u"a\u00A0b\tc"));
    click("cmdEncrypt");
    // Encrypting the same text with the same password gives the same digits, so equal ciphertexts
    // show that nothing in the text changed on the way through the box.
    EXPECT_EQ(plainText(), ciphertext) << "the text came back exactly";
}

TEST_F(WindowTest, decryptedLineBreakCharactersRoundTrip)
{
    // Qt's text document uses U+2029 to separate blocks and U+FDD0 and U+FDD1 to mark frames, and
    // its plain text turns these and U+2028 into '\n'. A lone CR or LF is just as easily changed
    // into another line break.
    const std::u16string original = u"CR\rLF\nCRLF\r\nLS\u2028PS\u2029frames\uFDD0\uFDD1 end\r\n\r";
    const std::u16string ciphertext = EncryptToHex(original, u"pw");
    pasteInto(child<QWidget>("txtPlain"), ciphertext);
    QTest::keyClicks(child<QWidget>("txtPassword"), "pw");
    click("cmdDecrypt");
    EXPECT_EQ(plainText(), original);
    // The original has two CR LF pairs, which makes three lines. The lone CR and LF, U+2028,
    // U+2029 and the CR at the very end must not start a line of their own.
    EXPECT_EQ(child<PlainTextBox>("txtPlain")->document()->blockCount(), 3) << "one line per CR LF";
    click("cmdEncrypt");
    EXPECT_EQ(plainText(), ciphertext);
}

// ---- ending the program ----

TEST_F(WindowTest, exitCallsQuitAtOnce)
{
    // The fixture's quit callback only counts, so the test program itself goes on. The clock is
    // not advanced: Exit may not wait for a timer.
    click("Command1");
    EXPECT_EQ(quits, 1);
}

// Runs the application's event loop around act until something ends it; 1 when nothing did in time.
int runEventLoop(const std::function<void()>& act)
{
    // The action is queued instead of called, because QCoreApplication::quit() has no effect
    // before exec() is running.
    QTimer::singleShot(0, act);
    // The time limit ends the loop with 1, which the callers can tell from the 0 of a normal quit.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    return QApplication::exec();
}

TEST(WindowEnding, exitEndsTheEventLoopAlsoWhileTheBannerShows)
{
    frmMain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    // The banner appears half a second after the press, here on real timers; the longer limit
    // leaves room for a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.findChild<QLabel*>("Image3")->isHidden(); }, 5000));
    EXPECT_EQ(runEventLoop([&] { QTest::mouseClick(window.findChild<QPushButton*>("Command1"), Qt::LeftButton); }), 0);
    EXPECT_TRUE(window.isVisible()) << "Exit ends the program; it does not close the window first";
}

TEST(WindowEnding, closingTheWindowByTheWindowSystemEndsTheEventLoop)
{
    frmMain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy last(qApp, &QGuiApplication::lastWindowClosed);
    // Qt ends the program by itself when the last window of type Qt::Window closes, but this one
    // is a Qt::Tool window, for which WA_QuitOnClose is not set by default. The test would notice
    // if closing it left the program running without a window.
    EXPECT_EQ(runEventLoop([&] { window.close(); }), 0);
    EXPECT_EQ(last.count(), 1);
}

} // namespace
} // namespace zentrax::testing
