// SPDX-License-Identifier: MIT
#include "tests/support/captioncheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace zentrax::testing {

namespace {

struct Caption
{
    const char* name;
    const char* text;
    QSize box;
};

// A widget that is neither a label nor a button gives a null string, which then fails the
// comparison with the expected caption.
QString captionOf(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        return button->text();
    }
    return {};
}

// The size hint follows the control's current font, so a caller can set a trial font and ask
// again; an exact match counts as fitting.
bool fitsIn(const QWidget& control, QSize box)
{
    const QSize needed = control.sizeHint();
    return needed.width() <= box.width() && needed.height() <= box.height();
}

} // namespace

void expectCaptionsFitWhole(QWidget& window)
{
    const Caption captions[] = {{"Label1", "Password:", {57, 17}}, {"chkHide", "M4sk P4ssw0rd", {97, 17}}};
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.name);
        auto* control = window.findChild<QWidget*>(QString::fromLatin1(c.name));
        // A missing control ends the whole function here, before the pointer is used, so later
        // captions go unchecked.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->size(), c.box);
        EXPECT_EQ(captionOf(*control), QString::fromLatin1(c.text));
        const QSize needed = control->sizeHint();
        EXPECT_LE(needed.width(), c.box.width()) << "at " << QFontInfo(control->font()).pixelSize() << " px";
        EXPECT_LE(needed.height(), c.box.height()) << "at " << QFontInfo(control->font()).pixelSize() << " px";

        const QFont platform = QApplication::font(control);
        const QFont font = control->font();
        EXPECT_EQ(font.family(), platform.family());
        // QFontInfo gives the size really used; QFont::pixelSize() is -1 for a font set in points.
        const int pixels = QFontInfo(font).pixelSize();
        const int platformPixels = QFontInfo(platform).pixelSize();
        EXPECT_LE(pixels, platformPixels);
        if (pixels < platformPixels) {
            // One pixel larger does not fit, or the caption would have kept it.
            QFont larger = font;
            // With a default of 13 px and a caption at 11 px, 12 px is tried and must overflow the
            // box in width or height.
            larger.setPixelSize(pixels + 1);
            control->setFont(larger);
            EXPECT_FALSE(fitsIn(*control, c.box)) << "fits at " << pixels + 1 << " px too";
            control->setFont(font);
        } else {
            // Qt sets this attribute when a widget gets a font of its own.
            EXPECT_FALSE(control->testAttribute(Qt::WA_SetFont)) << "a font set where the default fits";
        }
    }
}

} // namespace zentrax::testing
