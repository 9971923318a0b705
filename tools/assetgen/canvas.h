// SPDX-License-Identifier: MIT
// A picture being composed on black: glows are added as light, letter bodies are painted over them.
// Light is summed in floating point and clipped only at the end, so stacked glows saturate smoothly.
#pragma once

#include "tools/assetgen/lettering.h"

#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <array>
#include <vector>

class Canvas
{
public:
    // A black picture of size pixels (device pixels, already scaled).
    explicit Canvas(QSize size);

    [[nodiscard]] QSize size() const { return m_size; }

    // Adds light around the mask placed with its top-left at corner: its coverage blurred with a
    // Gaussian of standard deviation sigma pixels, times gain, in colour.
    void addGlow(const TextMask& mask, QPoint corner, const QColor& colour, double sigma, double gain);

    // Paints the mask placed at corner over what is there. Row y takes the colour of stops at
    // (y - top) / (bottom - top), so letters on one line share one gradient.
    void paint(const TextMask& mask, QPoint corner, const QGradientStops& stops, double top, double bottom);

    // The picture, each channel clipped to 0..255.
    [[nodiscard]] QImage image() const;

private:
    using Rgb = std::array<float, 3>; // red, green, blue; 1 = full

    [[nodiscard]] Rgb& at(int x, int y) { return m_pixels[static_cast<std::size_t>(y * m_size.width() + x)]; }

    QSize m_size;
    std::vector<Rgb> m_pixels;
};

// The colour of stops at t (0..1, clamped), linearly between neighbouring stops.
[[nodiscard]] QColor colourAt(const QGradientStops& stops, double t);
