// SPDX-License-Identifier: MIT
// The window under a real X server with a window manager (Xvfb and openbox), seen as the window
// system sees it: where it stands, whether it is in the taskbar, who has the keyboard focus after the
// invalid-password box, where that box opens, the captions, and Exit. Skips when no X server starts.
#include "captioncheck.h"
#include "frmmain.h"
#include "modaes.h"
#include "plaintextbox.h"
#include "xsession.h"
#include "xtools.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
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
        ASSERT_TRUE(waitUntil([&] { return x11::focusedWindow() == id; })) << "the window never had the focus";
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
    ASSERT_EQ(QApplication::focusWidget(), child<QWidget>("txtPlain"));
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

// The program itself, as a user starts it.
class ProgramUnderX : public UnderX
{
protected:
    void start() override
    {
        program.setProgram(QStringLiteral(ZENTRAX_WINDOW_PROGRAM));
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
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
} // namespace zentrax::testing
