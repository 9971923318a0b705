// SPDX-License-Identifier: MIT
// The window under a real X server with a window manager (Xvfb and openbox), seen as the window
// system sees it: where it stands, whether it is in the taskbar, who has the keyboard focus after the
// invalid-password box, where that box opens, the captions, what reaches the selections, the window
// class a desktop matches to its entry, how a screen reader finds it over AT-SPI, and Exit. Skips when
// no X server starts.
#include "codec/modaes.h"
#include "tests/support/captioncheck.h"
#include "tests/x11/xsession.h"
#include "tests/x11/xtools.h"
#include "ui/frmmain.h"
#include "ui/plaintextbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zentrax::testing {

namespace {

// Handles events and runs check until it returns true or timeoutMs have passed; whether it did.
bool waitUntil(const std::function<bool()>& check, int timeoutMs = 15000)
{
    return QTest::qWaitFor(check, timeoutMs);
}

class UnderX : public ::testing::Test
{
protected:
    void SetUp() final
    {
        if (!testSession().app) {
            GTEST_SKIP() << "no X server with a window manager: " << testSession().whyNot;
        }
        if (!x11::tool(QStringLiteral("xdotool"), {"version"}) || !x11::tool(QStringLiteral("xprop"), {"-version"})) {
            GTEST_SKIP() << "xdotool or xprop (x11-utils) is missing";
        }
        start();
    }

    // What a fixture sets up once the X session is there.
    virtual void start() {}
};

// The window, shown and given the focus by the window manager.
class WindowUnderX : public UnderX
{
protected:
    void start() override
    {
        window = std::make_unique<frmMain>();
        window->show();
        id = window->winId();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The X server gives the focus first; Qt learns of it from an event of its own, a moment later.
        ASSERT_TRUE(waitUntil([&] { return x11::focusedWindow() == id && window->isActiveWindow(); }))
            << "the window never had the focus";
    }

    template <typename T> T* child(const char* name) const { return window->findChild<T*>(QString::fromLatin1(name)); }

    // Presses Decrypt with the mouse on a ciphertext and a wrong password, calls whileShown once the
    // box is up and has the focus, then closes the box with the Return key.
    void pressDecryptAndAnswerTheBox(const std::function<void(QMessageBox&)>& whileShown)
    {
        child<PlainTextBox>("txtPlain")->setText(modAES::EncryptToHex(u"Hello", u"secret"));
        child<QLineEdit>("txtPassword")->setText(QStringLiteral("wrong"));
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (answered || box == nullptr || !box->isVisible() || x11::focusedWindow() != box->winId()) {
                return;
            }
            answered = true;
            whileShown(*box);
            EXPECT_TRUE(x11::key(QStringLiteral("Return")));
        });
        poll.start(20);
        ASSERT_TRUE(x11::click(id, child<QWidget>("cmdDecrypt")->geometry().center()));
        ASSERT_TRUE(waitUntil([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 20000))
            << "the box did not show, or did not close";
    }

    std::unique_ptr<frmMain> window;
    quint64 id = 0;
};

TEST_F(WindowUnderX, theFocusIsBackOnThePressedButtonAfterTheInvalidPasswordBox)
{
    pressDecryptAndAnswerTheBox([](QMessageBox&) {});
    EXPECT_TRUE(waitUntil([&] { return x11::focusedWindow() == id; })) << "no window has the keyboard focus";
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("cmdDecrypt"));
    // A key typed now reaches the window: Tab walks on from Decrypt to Exit.
    ASSERT_TRUE(x11::key(QStringLiteral("Tab")));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == child<QWidget>("Command1"); }));
}

TEST_F(WindowUnderX, theInvalidPasswordBoxOpensCentredOverTheWindowAsItsDialog)
{
    std::optional<QRect> box;
    QString transientFor;
    QString type;
    pressDecryptAndAnswerTheBox([&](QMessageBox& shown) {
        box = x11::geometry(shown.winId());
        transientFor = x11::property(shown.winId(), QStringLiteral("WM_TRANSIENT_FOR"));
        type = x11::property(shown.winId(), QStringLiteral("_NET_WM_WINDOW_TYPE"));
    });
    const std::optional<QRect> main = x11::geometry(id);
    ASSERT_TRUE(box && main);
    // The window manager puts a title bar above the box; its client area stays near the middle.
    EXPECT_LE(std::abs(box->center().x() - main->center().x()), 4)
        << "box at " << box->x() << "," << box->y() << ", window at " << main->x() << "," << main->y();
    EXPECT_LE(std::abs(box->center().y() - main->center().y()), 32)
        << "box at " << box->x() << "," << box->y() << ", window at " << main->x() << "," << main->y();
    EXPECT_TRUE(transientFor.endsWith(QStringLiteral("0x%1").arg(id, 0, 16))) << transientFor.toStdString();
    EXPECT_TRUE(type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG"))) << type.toStdString();
}

// Qt may take the window's place while openbox frames it and believe it stands at 0, 0; what Qt then
// places from it, such as a context menu opened from the keyboard, opens far from the window.
TEST_F(WindowUnderX, qtKnowsWhereTheWindowIsSoItsContextMenuOpensOverTheTextBox)
{
    const std::optional<QRect> shown = x11::geometry(id);
    ASSERT_TRUE(shown);
    EXPECT_EQ(window->geometry().topLeft(), shown->topLeft())
        << "Qt has " << window->x() << "," << window->y() << ", the X server " << shown->x() << "," << shown->y();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == child<QWidget>("txtPlain"); }))
        << "the text box never had the focus";
    ASSERT_TRUE(x11::key(QStringLiteral("Menu")));
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->isVisible();
    }));
    const std::optional<QRect> opened = x11::geometry(menu->winId());
    ASSERT_TRUE(opened);
    const QRect text = child<QWidget>("txtPlain")->geometry().translated(shown->topLeft());
    EXPECT_TRUE(text.contains(opened->topLeft())) << "menu at " << opened->x() << "," << opened->y();
    menu->close();
}

TEST_F(WindowUnderX, captionsFitTheirBoxesWhole)
{
    expectCaptionsFitWhole(*window);
}

// The text selected in control, a line edit or the text box.
QString selectedText(QWidget& control)
{
    if (const auto* line = qobject_cast<QLineEdit*>(&control)) {
        return line->selectedText();
    }
    return qobject_cast<PlainTextBox*>(&control)->textCursor().selectedText();
}

// Whatever way the password is selected, masked or not, it is not offered as the primary selection,
// which any program may read; a selection in the text box is, which shows that the check sees one.
TEST_F(WindowUnderX, thePasswordNeverReachesThePrimarySelection)
{
    if (!x11::selection(QStringLiteral("primary"))) {
        GTEST_SKIP() << "xclip is missing (the install script brings it)";
    }
    struct Row
    {
        const char* name;
        const char* control;
        bool masked;
        const char* keys; // the keys that select it all after a click; none: a double click selects it
        bool offered;     // whether the primary selection then holds the text
    };
    const Row rows[] = {
        {"the text box, Ctrl+A", "txtPlain", false, "ctrl+a", true},
        {"the password in clear, Ctrl+A", "txtPassword", false, "ctrl+a", false},
        {"the password in clear, Shift+Home", "txtPassword", false, "End shift+Home", false},
        {"the password in clear, a double click", "txtPassword", false, nullptr, false},
        {"the masked password, Ctrl+A", "txtPassword", true, "ctrl+a", false},
    };
    child<PlainTextBox>("txtPlain")->setText(u"plaintext");
    child<QLineEdit>("txtPassword")->setText(QStringLiteral("secret"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        child<QCheckBox>("chkHide")->setChecked(row.masked);
        // What the selection holds before: so a row shows what its own selecting did.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"), QClipboard::Selection);
        auto* control = child<QWidget>(row.control);
        const QString text =
            row.control == std::string_view("txtPlain") ? QStringLiteral("plaintext") : QStringLiteral("secret");
        const QPoint at = control->geometry().center();
        ASSERT_TRUE(x11::click(id, at, row.keys != nullptr ? 1 : 2));
        for (const QString& key :
             QString::fromLatin1(row.keys != nullptr ? row.keys : "").split(u' ', Qt::SkipEmptyParts)) {
            ASSERT_TRUE(x11::key(key));
        }
        // The window has handled the input once the whole text shows selected.
        ASSERT_TRUE(waitUntil([&] { return selectedText(*control) == text; }));
        const std::optional<QString> primary = x11::selection(QStringLiteral("primary"));
        ASSERT_TRUE(primary);
        EXPECT_EQ(*primary == text, row.offered) << "primary selection: '" << primary->toStdString() << "'";
    }
    ASSERT_TRUE(x11::key(QStringLiteral("Tab"))); // the focus leaves the password box
    EXPECT_NE(x11::selection(QStringLiteral("primary")), QStringLiteral("secret"));
}

TEST_F(WindowUnderX, ctrlCStillCopiesThePasswordToTheClipboard)
{
    if (!x11::selection(QStringLiteral("clipboard"))) {
        GTEST_SKIP() << "xclip is missing (the install script brings it)";
    }
    auto* password = child<QLineEdit>("txtPassword");
    password->setText(QStringLiteral("secret"));
    ASSERT_TRUE(x11::click(id, password->geometry().center()));
    ASSERT_TRUE(x11::key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(x11::key(QStringLiteral("ctrl+c")));
    EXPECT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text() == QStringLiteral("secret"); }));
    EXPECT_EQ(x11::selection(QStringLiteral("clipboard")), QStringLiteral("secret"));
}

// The program itself, as a user starts it.
class ProgramUnderX : public UnderX
{
protected:
    void start() override
    {
        program.setProgram(QStringLiteral(ZENTRAX_WINDOW_PROGRAM));
        program.setProcessEnvironment(environment());
        program.start();
        ASSERT_TRUE(program.waitForStarted(5000));
        // Its window: the one whose process id and title are the program's.
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto found =
                    x11::tool(QStringLiteral("xdotool"), {"search", "--pid", QString::number(program.processId()),
                                                          "--name", QStringLiteral("^Quorvane AES Implementation$")});
                id = found ? found->split(u'\n', Qt::SkipEmptyParts).value(0).toULongLong() : 0;
                return id != 0 && x11::focusedWindow() == id;
            },
            20000))
            << "no focused window of the program";
    }

    // This process's environment, whose QT_QPA_PLATFORM is xcb.
    [[nodiscard]] virtual QProcessEnvironment environment() const { return QProcessEnvironment::systemEnvironment(); }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    QProcess program;
    quint64 id = 0;
};

TEST_F(ProgramUnderX, showsItsWindowCentredAndOutOfTheTaskbar)
{
    const std::optional<QRect> shown = x11::geometry(id);
    const std::optional<QSize> screen = x11::screenSize();
    ASSERT_TRUE(shown && screen);
    EXPECT_EQ(shown->size(), QSize(633, 257));
    EXPECT_LE(std::abs(shown->center().x() - screen->width() / 2), 1) << shown->x();
    EXPECT_LE(std::abs(shown->center().y() - screen->height() / 2), 1) << shown->y();
    EXPECT_TRUE(
        x11::property(id, QStringLiteral("_NET_WM_STATE")).contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
}

TEST_F(ProgramUnderX, exitEndsTheProcess)
{
    ASSERT_TRUE(x11::click(id, QPoint(528 + 89 / 2, 208 + 17 / 2))); // the Exit button
    ASSERT_TRUE(program.waitForFinished(10000)) << "still running after Exit";
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(program.exitCode(), 0) << errors;
}

// Started as a desktop starts it on a Wayland session that has an X server (XWayland; here Xvfb, with a
// Wayland display that is not there), with no platform chosen.
class ProgramOnAWaylandSession : public ProgramUnderX
{
protected:
    [[nodiscard]] QProcessEnvironment environment() const override
    {
        QProcessEnvironment wayland = QProcessEnvironment::systemEnvironment();
        wayland.remove(QStringLiteral("QT_QPA_PLATFORM"));
        wayland.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("zentrax-test-no-such-display"));
        wayland.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        return wayland;
    }
};

// A desktop matches a window to its entry, and so to its name and icon, by the window's class.
TEST_F(ProgramOnAWaylandSession, opensOnX11WithTheWindowClassOfItsDesktopEntry)
{
    QFile entry(QStringLiteral(ZENTRAX_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QRegularExpressionMatch wanted =
        QRegularExpression(QStringLiteral("^StartupWMClass=(.+)$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(entry.readAll()));
    ASSERT_TRUE(wanted.hasMatch()) << "the entry names no StartupWMClass";
    // xprop: WM_CLASS(STRING) = "instance", "class"
    const QString wmClass = x11::property(id, QStringLiteral("WM_CLASS"));
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("^\\(STRING\\) = \"[^\"]*\", \"([^\"]*)\"$")).match(wmClass);
    ASSERT_TRUE(shown.hasMatch()) << wmClass.toStdString();
    EXPECT_EQ(shown.captured(1), wanted.captured(1));
}

// A screen reader announces a window that becomes active when the window is a window ("frame") with a
// name. Asked over AT-SPI, on a session bus of the test's own, by the script beside this file.
TEST_F(UnderX, aScreenReaderIsToldOfTheWindowAsAFrameNamedByItsTitle)
{
    if (std::string_view(ZENTRAX_SYSTEM_PYTHON).empty()) {
        GTEST_SKIP() << "no python3 (python3-pyatspi from the install script brings it)";
    }
    std::string whyNot;
    const std::unique_ptr<SessionBus> bus = SessionBus::start(testSession().x->display(), whyNot);
    if (!bus) {
        GTEST_SKIP() << whyNot;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromStdString(bus->address()));
    // The program turns its accessibility on because the bus says a screen reader wants it, as on a desktop.
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    QProcess script;
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral(ZENTRAX_SYSTEM_PYTHON),
                 {QStringLiteral(ZENTRAX_ATSPI_SCRIPT), QStringLiteral(ZENTRAX_WINDOW_PROGRAM), QStringLiteral("40")});
    ASSERT_TRUE(script.waitForStarted(5000));
    ASSERT_TRUE(script.waitForFinished(50000)) << "the AT-SPI script did not end";
    const std::string out = script.readAllStandardOutput().toStdString();
    if (script.exitCode() == 77) {
        GTEST_SKIP() << out;
    }
    ASSERT_EQ(script.exitCode(), 0) << out << script.readAllStandardError().toStdString();
    EXPECT_EQ(out, "frame\tQuorvane AES Implementation\n");
}

} // namespace
} // namespace zentrax::testing
