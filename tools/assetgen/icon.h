// The program's icon: a grey-framed screen with a green grid and a white wave, drawn from one layout
// per size in the 16 colours of the classic Windows palette.
#pragma once

#include "icowriter.h"

#include <QByteArray>
#include <QImage>

// The standard 16-colour palette: black, maroon, green, olive, navy, purple, teal, silver, grey,
// red, lime, yellow, blue, fuchsia, aqua, white.
extern const Palette16 WindowsPalette;

// The icon as an .ico file: a 32 x 32 and a 16 x 16 image, 4 bits a pixel.
[[nodiscard]] QByteArray iconFile();

// The 32 x 32 design drawn at size x size pixels (a multiple of 32), antialiased, in full colour with
// alpha, for platforms that take a PNG icon.
[[nodiscard]] QImage iconImage(int size);

// The icon's 16-colour image at 32 or 16 pixels, as the .ico holds it, for previews.
[[nodiscard]] QImage iconPixels(int size);
