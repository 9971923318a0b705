// SPDX-License-Identifier: MIT
// Sizing a caption's font so that the caption fits its control's fixed box whole.
#pragma once

class QWidget;

namespace zentrax {

// Gives control (a label or check box already at its fixed geometry) the largest font, in whole pixels
// no larger than the one it inherits, at which the size it needs (its sizeHint: the caption's text and,
// for a check box, the style's indicator and spacing) fits its geometry. The family and every other
// font property stay the platform's default; a caption that already fits keeps its inherited font
// untouched. The window's layout was drawn for a default font of 8 points at 96 dots per inch, and the
// default fonts of other platforms (Sans Serif 9 points) are wider.
void fitCaption(QWidget& control);

} // namespace zentrax
