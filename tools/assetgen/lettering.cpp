// SPDX-License-Identifier: MIT
#include "tools/assetgen/lettering.h"

#include <QFontDatabase>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The first DejaVu family installed wins, in the order listed; with neither, the platform's
// general font supplies the name.
QString pickFamily()
{
    // fonts-dejavu-core ships the proportional and the monospaced sans; either gives the same look.
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono")}) {
        if (installed.contains(family))
            return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

QString fontFamilyInUse()
{
    // Looked up once, on the first call, and then kept. That call needs a running QGuiApplication,
    // because the font database depends on it.
    static const QString family = pickFamily();
    return family;
}

QFont FontSpec::at(int scale) const
{
    QFont font(fontFamilyInUse());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize * scale);
    font.setBold(bold);
    font.setStretch(stretch);
    font.setCapitalization(smallCaps ? QFont::SmallCaps : QFont::MixedCase);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(true);
    return font;
}

// Draws on an oversized canvas, scans it for the box of pixels with any alpha, and crops to that
// box.
TextMask renderText(const QString& text, const QFont& font)
{
    // Room for the widest glyphs and anything that reaches left of the pen or far above the baseline.
    const int em = std::max(font.pixelSize(), 1);
    // The baseline lies halfway down a canvas four ems high. "Exit" at 14 pixels gets a 224 x 56
    // canvas with the pen at (28, 28).
    const QPoint pen(2 * em, 2 * em);
    QImage canvas(static_cast<int>(text.size() + 4) * em * 2, 4 * em, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which the scan below would take for ink.
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pen, text);
    }

    // Inverted bounds, so the first inked pixel sets all four; right stays -1 when nothing was
    // drawn.
    int left = canvas.width(), top = canvas.height(), right = -1, bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(row[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {QImage(0, 0, QImage::Format_Alpha8), QPoint()};
    const QRect ink(QPoint(left, top), QPoint(right, bottom));
    // Ink above the baseline gives a negative y: a top row of 18 with the pen at 28 gives -10.
    return {canvas.copy(ink).convertToFormat(QImage::Format_Alpha8), ink.topLeft() - pen};
}

int capHeight(const QFont& font)
{
    return renderText(QStringLiteral("H"), font).coverage.height();
}

FontSpec fitWidth(FontSpec font, const QString& text, int maxInkWidth, int scale)
{
    auto inkWidth = [&text](const FontSpec& f, int atScale) {
        return renderText(text, f.at(atScale)).coverage.width();
    };
    // 50 is the floor and is not measured, so very long text can still exceed maxInkWidth.
    for (font.stretch = 100; font.stretch > 50; --font.stretch) {
        if (inkWidth(font, 1) <= maxInkWidth)
            break;
    }
    if (scale == 1)
        return font;
    const int target = inkWidth(font, 1) * scale;
    FontSpec best = font;
    // The 1x stretch is the first candidate, and only a strictly smaller error replaces it, so it
    // wins ties.
    int bestError = std::abs(inkWidth(font, scale) - target);
    FontSpec trial = font;
    for (trial.stretch = 50; trial.stretch <= 150; ++trial.stretch) {
        const int error = std::abs(inkWidth(trial, scale) - target);
        if (error < bestError) {
            best = trial;
            bestError = error;
        }
    }
    return best;
}

std::vector<QPoint> centreLine(const std::vector<TextMask>& runs, int gap, int capHeight, const QRect& box)
{
    // Ink positions along the line, first run's ink starting at 0.
    std::vector<int> inkLeft;
    int width = 0;
    for (const TextMask& run : runs) {
        if (!inkLeft.empty())
            width += gap;
        inkLeft.push_back(width);
        width += run.coverage.width();
    }
    const int start = box.left() + (box.width() - width) / 2;
    // With box top 3, height 14 and capitals of 10, the baseline is 15: capitals fill rows 5 to
    // 14, two rows spare on each side.
    const int baseline = box.top() + (box.height() + capHeight) / 2;
    std::vector<QPoint> corners;
    // Only origin.y counts here, since inkLeft already measures from ink to ink.
    for (std::size_t i = 0; i < runs.size(); ++i)
        corners.emplace_back(start + inkLeft[i], baseline + runs[i].origin.y());
    return corners;
}

QPoint centreInk(const TextMask& mask, const QRect& box)
{
    // An odd spare pixel goes to the right or bottom.
    return {box.left() + (box.width() - mask.coverage.width()) / 2,
            box.top() + (box.height() - mask.coverage.height()) / 2};
}
