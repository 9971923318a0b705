// SPDX-License-Identifier: MIT
#include "tools/assetgen/pictures.h"

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/lettering.h"

#include <QColor>
#include <QGradientStops>
#include <QRect>

namespace {

struct Glow
{
    QColor colour;
    double sigma; // blur standard deviation, in 1x pixels
    double gain;
};

// How a run of letters is coloured: a body gradient from the top of the capitals (0) to the
// baseline (1), and halos drawn beneath it, widest first.
struct Style
{
    QGradientStops body;
    std::vector<Glow> glows;
};

struct Run
{
    QString text;
    const Style* style;
};

// clang-format off
// The button faces' green, darker toward the baseline.
const Style SeaGreen{
    {{0.0, QColor(140, 228, 172)}, {1.0, QColor(56, 170, 106)}},
    {{QColor(46, 139, 87), 1.2, 0.35}}};
// Sea-green with a glossy top: a light band over the upper capitals.
const Style SeaGreenHighlit{
    {{0.0, QColor(240, 255, 246)}, {0.35, QColor(172, 244, 200)}, {0.5, QColor(66, 186, 120)},
     {1.0, QColor(46, 139, 87)}},
    {{QColor(60, 179, 113), 1.5, 0.5}}};
// The cross on the Exit face.
const Style Red{
    {{0.0, QColor(255, 96, 84)}, {1.0, QColor(210, 0, 0)}},
    {{QColor(200, 0, 0), 1.2, 0.35}}};
// The title: bright red with the faintest halo, which keeps its thin strokes apart.
const Style BrightRed{
    {{0.0, QColor(255, 72, 60)}, {0.5, QColor(255, 24, 24)}, {1.0, QColor(224, 0, 0)}},
    {{QColor(255, 0, 0), 1.0, 0.25}}};
// The name: near-white letters in a wide dim and a narrow bright green glow.
const Style WhiteGreenGlow{
    {{0.0, QColor(242, 255, 242)}, {1.0, QColor(196, 255, 200)}},
    {{QColor(0, 150, 40), 6.0, 1.1}, {QColor(0, 255, 70), 2.5, 1.3}}};
// The credits line: pale cyan letters in a blue-cyan glow.
const Style CyanGlow{
    {{0.0, QColor(224, 255, 255)}, {1.0, QColor(112, 236, 255)}},
    {{QColor(0, 170, 255), 3.0, 0.8}, {QColor(0, 230, 255), 1.3, 0.9}}};
// clang-format on

QRect scaled(const QRect& r, int scale)
{
    return {r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale};
}

void paintRun(Canvas& canvas, const TextMask& mask, QPoint corner, const Style& style, int scale, double top,
              double bottom)
{
    for (const Glow& glow : style.glows)
        canvas.addGlow(mask, corner, glow.colour, glow.sigma * scale, glow.gain);
    canvas.paint(mask, corner, style.body, top, bottom);
}

// One line of runs centred in box (1x pixels), the runs gap 1x pixels apart, all in font narrowed
// as needed to fit the box.
QImage drawLine(QSize size, int scale, const QRect& box, FontSpec font, const std::vector<Run>& runs, int gap)
{
    QString whole;
    for (const Run& run : runs)
        whole += run.text;
    font = fitWidth(font, whole, box.width() - gap * static_cast<int>(runs.size() - 1), scale);

    const QFont face = font.at(scale);
    std::vector<TextMask> masks;
    for (const Run& run : runs)
        masks.push_back(renderText(run.text, face));
    const int cap = capHeight(face);
    const std::vector<QPoint> corners = centreLine(masks, gap * scale, cap, scaled(box, scale));

    Canvas canvas(size * scale);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int baseline = corners[i].y() - masks[i].origin.y();
        paintRun(canvas, masks[i], corners[i], *runs[i].style, scale, baseline - cap, baseline);
    }
    return canvas.image();
}

// A button face is 100 x 20 but its button shows only the middle 89 x 17, so the lettering keeps
// inside this box, which leaves a pixel or two for the glow to fade before the cut.
const QSize FaceSize(100, 20);
const QRect FaceLettering(8, 3, 84, 14);
const FontSpec FaceFont{14, true, true};

QImage drawAbout(int scale)
{
    return drawLine(FaceSize, scale, FaceLettering, FaceFont, {{"About", &SeaGreenHighlit}}, 0);
}

QImage drawExit(int scale)
{
    return drawLine(FaceSize, scale, FaceLettering, FaceFont, {{"Exit", &SeaGreen}, {"[X]", &Red}}, 4);
}

QImage drawDecrypt(int scale)
{
    return drawLine(FaceSize, scale, FaceLettering, FaceFont, {{"DecRypt", &SeaGreen}}, 0);
}

QImage drawEncrypt(int scale)
{
    return drawLine(FaceSize, scale, FaceLettering, FaceFont, {{"EncRypt", &SeaGreen}}, 0);
}

QImage drawTitle(int scale)
{
    return drawLine(QSize(355, 15), scale, QRect(2, 1, 351, 13), FontSpec{11, true, true},
                    {{"-=[AES]AdvanceD[AES]EncryptioN[AES]StandarD[AES]=-", &BrightRed}}, 0);
}

QImage drawCredits(int scale)
{
    return drawLine(QSize(300, 20), scale, QRect(4, 3, 292, 14), FontSpec{12, true, false},
                    {{"ZeNTRaX 1.00 - by the ZeNTRaX authors", &CyanGlow}}, 0);
}

// The name stands one capital a cell, top to bottom, each capital centred in its cell.
QImage drawName(int scale)
{
    const QSize size(75, 200);
    const QString name = QStringLiteral("ZENTRAX");
    const QFont face = FontSpec{27, true, false}.at(scale);
    Canvas canvas(size * scale);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const TextMask mask = renderText(name.mid(i, 1), face);
        const int top = static_cast<int>(i * size.height() / name.size());
        const int bottom = static_cast<int>((i + 1) * size.height() / name.size());
        const QRect cell(0, top * scale, size.width() * scale, (bottom - top) * scale);
        const QPoint corner = centreInk(mask, cell);
        paintRun(canvas, mask, corner, WhiteGreenGlow, scale, corner.y(), corner.y() + mask.coverage.height());
    }
    return canvas.image();
}

} // namespace

const std::vector<Picture>& pictures()
{
    static const std::vector<Picture> all{
        {"about.jpg", FaceSize, drawAbout},          {"exit.jpg", FaceSize, drawExit},
        {"decrypt.jpg", FaceSize, drawDecrypt},      {"encrypt.jpg", FaceSize, drawEncrypt},
        {"title.jpg", QSize(355, 15), drawTitle},    {"name.jpg", QSize(75, 200), drawName},
        {"credits.jpg", QSize(300, 20), drawCredits}};
    return all;
}
