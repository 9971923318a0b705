// SPDX-License-Identifier: MIT
// The check that the window's two captions fit their fixed boxes whole, shared by the off-screen tests
// and the tests under an X server.
#pragma once

class QWidget;

namespace zentrax::testing {

// Expects Label1 and chkHide of window each to need (sizeHint) no more than their fixed 57 x 17 and
// 97 x 17 pixels, with their captions whole, in the platform's default family, at the largest whole
// pixel size up to the default one that fits.
void expectCaptionsFitWhole(QWidget& window);

} // namespace zentrax::testing
