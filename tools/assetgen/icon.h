// SPDX-License-Identifier: MIT
// The program's icon: a grey-framed screen with a green grid and a white wave, drawn from one layout
// per size on whole pixels, in the 16 colours of the classic Windows palette (the wave of the large
// PNG sizes is smoothed).
#pragma once

#include "tools/assetgen/icowriter.h"

#include <QByteArray>
#include <QImage>

// The standard 16-colour palette: black, maroon, green, olive, navy, purple, teal, silver, grey,
// red, lime, yellow, blue, fuchsia, aqua, white.
extern const Palette16 WindowsPalette;

// The icon as an .ico file: a 32 x 32 and a 16 x 16 image, 4 bits a pixel.
[[nodiscard]] QByteArray iconFile();

// The icon at size x size pixels (one of zentrax::assets::IconSizes, the program's list in assets.h), in full colour with alpha, for platforms and
// desktops that take PNG icons. Every size is the same design with its edges on whole pixels: 16 and 32
// are the palette images themselves, 48 has a layout of its own, and the larger sizes are the 32-pixel
// layout at a whole-number scale with the wave drawn as a smooth stroke.
[[nodiscard]] QImage iconImage(int size);
