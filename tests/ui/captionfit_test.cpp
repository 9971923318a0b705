// SPDX-License-Identifier: MIT
// The captions of Label1 and chkHide fit their fixed boxes whole, whatever the platform's default font
// and device pixel ratio (CTest runs this suite again at ratios 1.5 and 2).
#include "tests/support/captioncheck.h"
#include "tests/ui/windowfixture.h"
#include "ui/frmmain.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

namespace zentrax::testing {
namespace {

class Captions : public WindowTest
{
};

TEST_F(Captions, fitTheirBoxesWholeInThePlatformsDefaultFont)
{
    // QT_SCALE_FACTOR is how the suite is run at other ratios; the ratio must really be the one asked for.
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    EXPECT_DOUBLE_EQ(window->devicePixelRatioF(), factor.isEmpty() ? 1.0 : factor.toDouble());
    expectCaptionsFitWhole(*window);
}

TEST(CaptionsAtOtherDefaultFonts, fitTheirBoxesWhole)
{
    const QFont original = QApplication::font();
    for (const double points : {5.0, 8.0, 9.0, 11.0, 16.0, 30.0}) {
        SCOPED_TRACE(points);
        QFont font = original;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        frmMain window;
        expectCaptionsFitWhole(window);
    }
    QApplication::setFont(original);
}

} // namespace
} // namespace zentrax::testing
