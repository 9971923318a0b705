// SPDX-License-Identifier: MIT
#include "tools/assetgen/icon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// clang-format off
const Palette16 WindowsPalette{
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
// clang-format on

namespace {

const QColor Black(WindowsPalette[0]);
const QColor Green(WindowsPalette[2]);
const QColor Silver(WindowsPalette[7]);
const QColor Grey(WindowsPalette[8]);
const QColor White(WindowsPalette[15]);

// Where the pieces of the icon lie at one size, in pixels; rectangles include both corners.
struct IconLayout
{
    int size;
    QRect frame; // the screen's case, outlined in black, bevelled white above and grey below
    QRect well;  // sunken edge round the glass: grey above and left, white below and right; none
                 // when it equals the glass
    QRect glass; // the black screen
    std::vector<int> gridColumns;
    std::vector<int> gridRows;
    double waveMiddle; // vertical centre of the wave, in pixels from the top
    double waveHeight; // amplitude, in pixels
    double wavePeriods;
    double waveWidth; // stroke width, in pixels
    QRect neck;
    QRect foot;
};

// clang-format off
const IconLayout Layout32{
    32, QRect(QPoint(0, 1), QPoint(31, 24)), QRect(QPoint(4, 4), QPoint(27, 21)), QRect(QPoint(5, 5), QPoint(26, 20)),
    {7, 11, 15, 19, 23}, {8, 12, 16},
    13.0, 5.0, 1.0, 2.0,
    QRect(QPoint(12, 24), QPoint(19, 27)), QRect(QPoint(6, 27), QPoint(25, 31))};
const IconLayout Layout16{
    16, QRect(QPoint(0, 0), QPoint(15, 11)), QRect(QPoint(3, 2), QPoint(12, 9)), QRect(QPoint(3, 2), QPoint(12, 9)),
    {5, 10}, {4, 7},
    6.0, 2.5, 1.0, 1.0,
    QRect(QPoint(5, 11), QPoint(10, 13)), QRect(QPoint(2, 13), QPoint(13, 15))};
// The 32-pixel layout at one and a half times, each edge put on a whole pixel by hand so both sides of
// the frame, the grid's margins and the stand keep the 32-pixel proportions.
const IconLayout Layout48{
    48, QRect(QPoint(0, 2), QPoint(47, 37)), QRect(QPoint(6, 6), QPoint(41, 33)), QRect(QPoint(7, 7), QPoint(40, 32)),
    {11, 17, 23, 29, 35}, {13, 19, 25},
    20.0, 8.0, 1.0, 3.0,
    QRect(QPoint(18, 37), QPoint(29, 41)), QRect(QPoint(9, 41), QPoint(38, 47))};
// clang-format on

// Light on the top and left edges of r, shadow on the bottom and right ones.
void bevel(QPainter& p, const QRect& r, const QColor& light, const QColor& shadow)
{
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shadow);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 1), shadow);
}

void outlined(QPainter& p, const QRect& r, const QColor& fill)
{
    p.fillRect(r, Black);
    p.fillRect(r.adjusted(1, 1, -1, -1), fill);
}

// The wave's centre line at x pixels from the glass's left edge.
double waveAt(const IconLayout& l, double x)
{
    return l.waveMiddle - l.waveHeight * std::sin(2 * std::numbers::pi * l.wavePeriods * x / l.glass.width());
}

// The wave as a smooth antialiased stroke, for the large full-colour icon.
void strokeWave(QPainter& p, const IconLayout& l)
{
    QPainterPath wave;
    constexpr int Steps = 256;
    for (int i = 0; i <= Steps; ++i) {
        const double x = static_cast<double>(i) * l.glass.width() / Steps;
        const QPointF point(l.glass.left() + x, waveAt(l, x));
        if (i == 0)
            wave.moveTo(point);
        else
            wave.lineTo(point);
    }
    p.save();
    p.setClipRect(l.glass);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(White, l.waveWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wave);
    p.restore();
}

// The wave as whole pixels, one column at a time: waveWidth rows round the centre line, stretched
// down or up to touch the previous column's run so the line never breaks.
void plotWave(QPainter& p, const IconLayout& l)
{
    const int width = std::max(1, static_cast<int>(std::lround(l.waveWidth)));
    int previousTop = 0;
    int previousBottom = -1;
    for (int column = 0; column < l.glass.width(); ++column) {
        int top = static_cast<int>(std::lround(waveAt(l, column + 0.5) - width / 2.0));
        int bottom = top + width - 1;
        if (previousBottom >= previousTop) {
            if (top > previousBottom + 1)
                top = previousBottom + 1;
            if (bottom < previousTop - 1)
                bottom = previousTop - 1;
        }
        top = std::max(top, l.glass.top());
        bottom = std::min(bottom, l.glass.bottom());
        p.fillRect(QRect(l.glass.left() + column, top, 1, bottom - top + 1), White);
        previousTop = top;
        previousBottom = bottom;
    }
}

// Paints the layout in layout pixels; the caller's transform scales it. Everything but the wave lies
// on whole pixels, so without antialiasing only palette colours are written.
void drawIcon(QPainter& p, const IconLayout& l, bool antialiased)
{
    // The stand first, the neck under the foot and both under the case, so the outlines they share
    // are drawn once.
    outlined(p, l.neck, Grey);
    outlined(p, l.foot, Silver);
    if (l.foot.height() > 3)
        p.fillRect(QRect(l.foot.left() + 1, l.foot.top() + 1, l.foot.width() - 2, 1), White);

    outlined(p, l.frame, Silver);
    bevel(p, l.frame.adjusted(1, 1, -1, -1), White, Grey);
    if (l.well != l.glass)
        bevel(p, l.well, Grey, White);
    p.fillRect(l.glass, Black);
    for (int x : l.gridColumns)
        p.fillRect(QRect(x, l.glass.top(), 1, l.glass.height()), Green);
    for (int y : l.gridRows)
        p.fillRect(QRect(l.glass.left(), y, l.glass.width(), 1), Green);

    if (antialiased)
        strokeWave(p, l);
    else
        plotWave(p, l);
}

// The layout drawn at size pixels: the one of that size, or the 32-pixel one for its multiples.
const IconLayout& layoutFor(int size)
{
    switch (size) {
    case 16:
        return Layout16;
    case 48:
        return Layout48;
    default:
        return Layout32;
    }
}

int nearestEntry(QRgb colour)
{
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const QRgb entry = WindowsPalette[static_cast<std::size_t>(i)];
        const int dr = qRed(colour) - qRed(entry), dg = qGreen(colour) - qGreen(entry),
                  db = qBlue(colour) - qBlue(entry);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

IndexedImage indexed(const QImage& image)
{
    IndexedImage out{image.width(), image.height(), {}, {}};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            out.transparent.push_back(qAlpha(pixel) < 128);
            out.pixels.push_back(static_cast<std::uint8_t>(nearestEntry(pixel)));
        }
    }
    return out;
}

// The icon's 16-colour image at 32 or 16 pixels, as the .ico holds it.
QImage iconPixels(int size)
{
    const IconLayout& layout = layoutFor(size);
    QImage image(layout.size, layout.size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawIcon(p, layout, false);
    return image;
}

} // namespace

QImage iconImage(int size)
{
    // At 16 and 32 pixels a smooth wave would only blur: those are the palette images themselves.
    if (size == 16 || size == 32)
        return iconPixels(size);
    const IconLayout& layout = layoutFor(size);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // A whole-number scale, so every edge but the wave's still falls on a pixel boundary.
    const int scale = size / layout.size;
    p.scale(scale, scale);
    drawIcon(p, layout, true);
    return image;
}

QByteArray iconFile()
{
    return encodeIco(WindowsPalette, {indexed(iconPixels(32)), indexed(iconPixels(16))});
}
