// SPDX-License-Identifier: MIT
// The picture buttons: the face centred and cut at the edges, and a visible focus and pressed state.
#include "ui/picturebutton.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace zentrax {
namespace {

// A 100 x 20 face whose every pixel tells where it is: red = 2 x, green = 10 y, blue 255.
QPixmap coordinateFace()
{
    QImage face(100, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 100; ++x) {
            face.setPixelColor(x, y, QColor(2 * x, 10 * y, 255));
        }
    }
    return QPixmap::fromImage(face);
}

class PictureButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button.setGeometry(0, 0, 89, 17);
        elsewhere.setGeometry(0, 18, 89, 12);
        elsewhere.setFocus(); // the button starts without the focus
        parent.resize(100, 30);
        parent.show();
        parent.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    }

    QImage shot() { return button.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QWidget parent;
    PictureButton button{coordinateFace(), "Encrypt", &parent};
    QLineEdit elsewhere{&parent};
};

TEST_F(PictureButtonTest, showsItsFaceCentredAndCutAtItsEdges)
{
    ASSERT_FALSE(button.hasFocus());
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_EQ(button.accessibleName(), "Encrypt");
    const QImage image = shot();
    ASSERT_EQ(image.size(), QSize(89, 17));
    // The face's middle pixel (50, 10) on the button's (44, 8): the face is drawn from (-6, -2).
    EXPECT_EQ(image.pixelColor(44, 8), QColor(2 * 50, 10 * 10, 255));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(2 * 6, 10 * 2, 255));
    EXPECT_EQ(image.pixelColor(88, 16), QColor(2 * 94, 10 * 18, 255));
}

TEST_F(PictureButtonTest, pressedAndFocusedLookDifferent)
{
    const QImage normal = shot();
    button.setDown(true);
    const QImage pressed = shot();
    button.setDown(false);
    button.setFocus();
    ASSERT_TRUE(button.hasFocus());
    const QImage focused = shot();

    EXPECT_NE(pressed, normal);
    EXPECT_NE(focused, normal);
    EXPECT_NE(focused, pressed);
    // Pressed, the face has moved one pixel down and right, and brightened.
    const QColor moved = pressed.pixelColor(45, 9);
    const QColor before = normal.pixelColor(44, 8);
    EXPECT_GE(moved.red(), before.red());
    EXPECT_GE(moved.green(), before.green());
    EXPECT_NE(moved, before);
    // The focus frame runs round the edge; the middle is untouched.
    EXPECT_NE(focused.pixelColor(0, 0), normal.pixelColor(0, 0));
    EXPECT_EQ(focused.pixelColor(44, 8), normal.pixelColor(44, 8));
}

TEST(PictureButton, withoutAFaceWritesItsNameAndStaysUsable)
{
    QWidget parent;
    PictureButton button(QPixmap(), "Decrypt", &parent);
    button.setGeometry(0, 0, 89, 17);
    parent.show();
    const QImage image = button.grab().toImage();
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y) {
        for (int x = 0; x < image.width() && !drawn; ++x) {
            drawn = image.pixelColor(x, y) != QColor(0, 0, 0);
        }
    }
    EXPECT_TRUE(drawn) << "a blank button";
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.click();
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace zentrax
