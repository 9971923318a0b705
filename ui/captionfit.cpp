// SPDX-License-Identifier: MIT
#include "ui/captionfit.h"

#include <QFontInfo>
#include <QWidget>

namespace zentrax {

namespace {

bool fits(const QWidget& control)
{
    const QSize needed = control.sizeHint();
    return needed.width() <= control.width() && needed.height() <= control.height();
}

} // namespace

void fitCaption(QWidget& control)
{
    control.ensurePolished(); // the style may still change the font and the metrics
    if (fits(control)) {
        return;
    }
    QFont font = control.font();
    // Whole pixels: every size between two of them would draw as one of the two.
    for (int pixels = QFontInfo(font).pixelSize() - 1; pixels >= 1; --pixels) {
        font.setPixelSize(pixels);
        control.setFont(font);
        if (fits(control)) {
            return;
        }
    }
}

} // namespace zentrax
