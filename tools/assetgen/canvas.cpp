// SPDX-License-Identifier: MIT
#include "tools/assetgen/canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Normalised Gaussian weights for offsets -radius..radius.
std::vector<float> gaussian(double sigma, int radius)
{
    std::vector<float> weights;
    double sum = 0;
    // The weight for offset i lands at index i + radius, 2 * radius + 1 in all. sigma must be
    // above 0, or the centre weight becomes 0 / 0.
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-0.5 * i * i / (sigma * sigma));
        weights.push_back(static_cast<float>(w));
        sum += w;
    }
    // Dividing by the sum keeps the total light unchanged by the blur. With sigma 1 and radius 3
    // the raw sum is about 2.51, so the centre weight drops from 1 to about 0.40.
    for (float& w : weights)
        w = static_cast<float>(w / sum);
    return weights;
}

} // namespace

// Needs at least one stop, and stops in ascending order: the search takes the first stop at or
// beyond t and blends it with the one before. Positions before the first or after the last stop
// take that stop's colour unblended.
QColor colourAt(const QGradientStops& stops, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    if (t <= stops.front().first)
        return stops.front().second;
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const auto& [t1, c1] = stops[i];
        if (t <= t1) {
            const auto& [t0, c0] = stops[i - 1];
            // With stops at 0.2 and 0.6, t = 0.3 gives f = 0.25: three quarters of c0 and one
            // quarter of c1.
            const double f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
            return QColor::fromRgbF(static_cast<float>(c0.redF() + f * (c1.redF() - c0.redF())),
                                    static_cast<float>(c0.greenF() + f * (c1.greenF() - c0.greenF())),
                                    static_cast<float>(c0.blueF() + f * (c1.blueF() - c0.blueF())));
        }
    }
    return stops.back().second;
}

Canvas::Canvas(QSize size) : m_size(size), m_pixels(static_cast<std::size_t>(size.width() * size.height()), Rgb{}) {}

// Blurs in two one-dimensional passes, rows into pass and then columns straight onto the canvas. A
// Gaussian is separable, so this equals the full two-dimensional blur at 2 * (2 * radius + 1)
// steps a pixel instead of that width squared.
void Canvas::addGlow(const TextMask& mask, QPoint corner, const QColor& colour, double sigma, double gain)
{
    // Beyond three sigma the weights are negligible. Sigma 2 gives radius 6, a kernel of 13
    // weights.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    const std::vector<float> kernel = gaussian(sigma, radius);
    // The blurred mask spreads radius pixels beyond the ink on every side.
    const int w = mask.coverage.width() + 2 * radius;
    const int h = mask.coverage.height() + 2 * radius;
    std::vector<float> plane(static_cast<std::size_t>(w * h), 0.0f);
    auto cell = [w](std::vector<float>& p, int x, int y) -> float& { return p[static_cast<std::size_t>(y * w + x)]; };
    for (int y = 0; y < mask.coverage.height(); ++y) {
        const uchar* row = mask.coverage.constScanLine(y);
        // Shifting the ink by radius leaves an empty border for the blur to spread into.
        for (int x = 0; x < mask.coverage.width(); ++x)
            cell(plane, x + radius, y + radius) = static_cast<float>(row[x]) / 255.0f;
    }
    // The rows need a buffer of their own: written back into plane, blurred cells would feed into
    // their right-hand neighbours.
    std::vector<float> pass(plane.size(), 0.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                if (x + k >= 0 && x + k < w)
                    sum += kernel[static_cast<std::size_t>(k + radius)] * cell(plane, x + k, y);
            }
            cell(pass, x, y) = sum;
        }
    }
    // May exceed 1 when gain does; image() clips it later.
    const Rgb light{static_cast<float>(colour.redF() * gain), static_cast<float>(colour.greenF() * gain),
                    static_cast<float>(colour.blueF() * gain)};
    for (int y = 0; y < h; ++y) {
        // Undoes the border, so that plane row radius falls on corner.y(). Rows and columns off
        // the canvas are skipped before the costly column sum.
        const int cy = corner.y() - radius + y;
        if (cy < 0 || cy >= m_size.height())
            continue;
        for (int x = 0; x < w; ++x) {
            const int cx = corner.x() - radius + x;
            if (cx < 0 || cx >= m_size.width())
                continue;
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                if (y + k >= 0 && y + k < h)
                    sum += kernel[static_cast<std::size_t>(k + radius)] * cell(pass, x, y + k);
            }
            Rgb& pixel = at(cx, cy);
            for (std::size_t c = 0; c < 3; ++c)
                pixel[c] += light[c] * sum;
        }
    }
}

// top and bottom are canvas rows, not mask rows, and must differ, since their distance is the
// divisor. With top 100 and bottom 200, row 149 samples the gradient at 0.495.
void Canvas::paint(const TextMask& mask, QPoint corner, const QGradientStops& stops, double top, double bottom)
{
    for (int y = 0; y < mask.coverage.height(); ++y) {
        const int cy = corner.y() + y;
        if (cy < 0 || cy >= m_size.height())
            continue;
        // Sample the gradient at the pixel's centre.
        const QColor colour = colourAt(stops, (cy + 0.5 - top) / (bottom - top));
        const Rgb body{colour.redF(), colour.greenF(), colour.blueF()};
        const uchar* row = mask.coverage.constScanLine(y);
        for (int x = 0; x < mask.coverage.width(); ++x) {
            const int cx = corner.x() + x;
            if (cx < 0 || cx >= m_size.width() || row[x] == 0)
                continue;
            const float a = static_cast<float>(row[x]) / 255.0f;
            Rgb& pixel = at(cx, cy);
            // Coverage is the opacity: full ink replaces the glow beneath, while a soft edge lets
            // it through. Coverage 51 gives a = 0.2, so light of 1.5 under a body of 0.5 becomes
            // 1.3.
            for (std::size_t c = 0; c < 3; ++c)
                pixel[c] = pixel[c] * (1 - a) + body[c] * a;
        }
    }
}

QImage Canvas::image() const
{
    QImage out(m_size, QImage::Format_RGB32);
    for (int y = 0; y < m_size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < m_size.width(); ++x) {
            const Rgb& p = m_pixels[static_cast<std::size_t>(y * m_size.width() + x)];
            // Clamping comes before scaling, so summed light of 1.7 ends at 255 instead of
            // overflowing its byte; 0.5 rounds to 128. m_pixels keeps its unclipped values, so
            // composing can go on afterwards.
            auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            row[x] = qRgb(channel(p[0]), channel(p[1]), channel(p[2]));
        }
    }
    return out;
}
