// SPDX-License-Identifier: MIT
// Text as coverage masks: a run of text rendered once, antialiased, at the pixel size it is shown at,
// so strokes stay sharp. The masks then colour a letter body and, blurred, a glow (canvas.h).
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

// A font described at 1x, so the 1x and 2x pictures are drawn from the same design.
struct FontSpec
{
    int pixelSize = 12; // em size at 1x
    bool bold = true;
    bool smallCaps = false; // lower-case letters drawn as smaller capitals
    int stretch = 100;      // width in percent of the normal width; the font engine synthesises it

    // The font at scale times the 1x size. Looks the family up by name, DejaVu Sans first; when no
    // DejaVu family is installed the platform's sans-serif font takes its place.
    [[nodiscard]] QFont at(int scale) const;
};

// The family at() uses, for the generator's log.
[[nodiscard]] QString fontFamilyInUse();

// The ink of one run of text.
struct TextMask
{
    QImage coverage; // Format_Alpha8, exactly the ink's bounding box; 255 = fully covered
    QPoint origin;   // top-left of coverage relative to the pen's start on the baseline, in pixels
};

// Renders text in font, white on nothing. An empty or blank text gives an empty coverage.
[[nodiscard]] TextMask renderText(const QString& text, const QFont& font);

// Height of a capital's ink in font, in pixels, as the rasteriser draws it (hinting included).
[[nodiscard]] int capHeight(const QFont& font);

// The font narrowed, if need be, so text fits maxInkWidth 1x pixels: at 1x the widest stretch from 100
// down to 50 that fits; at a larger scale the stretch whose ink comes closest to scale times the 1x
// ink's width. Hinting rounds 1x glyphs wider than half their 2x size, so the 2x picture would
// otherwise come out narrower than the 1x one.
[[nodiscard]] FontSpec fitWidth(FontSpec font, const QString& text, int maxInkWidth, int scale);

// Top-left corners for runs set side by side on one baseline, gap pixels between the ink of
// neighbours, the whole line's ink centred across box and its capitals (capHeight pixels above
// the baseline) centred down box. Whole pixels only, so the masks keep their sharpness.
[[nodiscard]] std::vector<QPoint> centreLine(const std::vector<TextMask>& runs, int gap, int capHeight,
                                             const QRect& box);

// Top-left corner that centres the ink of mask in box, both ways, in whole pixels.
[[nodiscard]] QPoint centreInk(const TextMask& mask, const QRect& box);
