// SPDX-License-Identifier: MIT
// The pictures and the icon in the resources: exact sizes, JPEG pictures with their 2x variants, a
// 16-colour icon in two sizes and the same icon as PNG in six, and lettering that is there, in its
// colour, where the window shows it.
#include "assets/assets.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Lit: brighter than the dark grey a JPEG leaves on black.
bool lit(QRgb p)
{
    return std::max({qRed(p), qGreen(p), qBlue(p)}) > 64;
}

bool seaGreen(QRgb p)
{
    return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p);
}

bool red(QRgb p)
{
    return qRed(p) > qGreen(p) + 80 && qRed(p) > qBlue(p) + 80;
}

bool green(QRgb p)
{
    return qGreen(p) > qRed(p) + 16 && qGreen(p) > qBlue(p) + 16;
}

bool cyan(QRgb p)
{
    return qGreen(p) > qRed(p) + 40 && qBlue(p) > qRed(p) + 40;
}

struct PictureCase
{
    std::string name; // for the test's name
    const char* path;
    QSize size;
    std::function<bool(QRgb)> colour; // the colour most of the lettering has
};

void PrintTo(const PictureCase& c, std::ostream* out)
{
    *out << c.path;
}

// What share of the lit pixels have a colour, and what share of all pixels are lit.
struct Census
{
    double litShare = 0;
    double colourShare = 0;
};

Census census(const QImage& image, const std::function<bool(QRgb)>& colour)
{
    long litCount = 0, colourCount = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (lit(p)) {
                ++litCount;
                colourCount += colour(p) ? 1 : 0;
            }
        }
    }
    return {static_cast<double>(litCount) / (image.width() * image.height()),
            litCount == 0 ? 0.0 : static_cast<double>(colourCount) / static_cast<double>(litCount)};
}

QImage load(const QString& path)
{
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

QString twiceOf(const char* path)
{
    QString twice = QString::fromLatin1(path);
    return twice.insert(twice.lastIndexOf(u'.'), QStringLiteral("@2x"));
}

class Picture : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(Picture, isAJpegOfItsExactSizeWithATwiceAsLargeVariant)
{
    const PictureCase& c = GetParam();
    for (const auto& [path, size] : {std::pair{QString::fromLatin1(c.path), c.size}, {twiceOf(c.path), c.size * 2}}) {
        QImageReader reader(path);
        ASSERT_TRUE(reader.canRead()) << path.toStdString() << ": " << reader.errorString().toStdString();
        EXPECT_EQ(reader.format(), "jpeg") << path.toStdString();
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), size) << path.toStdString();
        EXPECT_FALSE(image.isGrayscale()) << path.toStdString();
    }
}

TEST_P(Picture, showsLetteringInItsColourOnBlack)
{
    const PictureCase& c = GetParam();
    for (const QString& path : {QString::fromLatin1(c.path), twiceOf(c.path)}) {
        const Census counted = census(load(path), c.colour);
        // Lettering covers a fair part of the picture, and black the most of it.
        EXPECT_GT(counted.litShare, 0.05) << path.toStdString();
        EXPECT_LT(counted.litShare, 0.6) << path.toStdString();
        EXPECT_GT(counted.colourShare, 0.75) << path.toStdString();
        const QImage image = load(path);
        for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                                    QPoint(image.width() - 1, image.height() - 1)})
            EXPECT_FALSE(lit(image.pixel(corner))) << path.toStdString();
    }
}

// Brightness of each pixel, red, green and blue weighted as the eye sees them, averaged over the
// pixel's 3 x 3 neighbourhood: hinting places a 1x stroke up to a pixel away from where the 2x
// drawing puts it, and the comparison must not count that.
std::vector<double> luma(const QImage& image)
{
    const int w = image.width(), h = image.height();
    std::vector<double> plain;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            plain.push_back(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
        }
    }
    std::vector<double> values;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h) {
                        sum += plain[static_cast<std::size_t>((y + dy) * w + x + dx)];
                        ++count;
                    }
                }
            }
            values.push_back(sum / count);
        }
    }
    return values;
}

// Pearson's correlation of two pictures' brightness: 1 for the same drawing, near 0 for unrelated ones.
double correlation(const QImage& a, const QImage& b)
{
    const std::vector<double> x = luma(a), y = luma(b);
    const auto n = static_cast<double>(x.size());
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
}

// The 2x file is the same drawing as the 1x one: halved, it matches its own 1x picture closely, and
// better than any other picture of that size (the faces differ by a word, or by a letter).
TEST_P(Picture, twiceAsLargeVariantIsTheSameDrawing)
{
    const PictureCase& c = GetParam();
    const QImage single = load(QString::fromLatin1(c.path));
    const QImage halved = load(twiceOf(c.path)).scaled(c.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double own = correlation(single, halved);
    EXPECT_GT(own, 0.7);
    for (const char* other : zentrax::assets::Pictures) {
        const QImage o = load(QString::fromLatin1(other));
        if (std::string_view(other) != c.path && o.size() == single.size()) {
            EXPECT_GT(own, correlation(o, halved)) << "against " << other;
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Assets, Picture, ::testing::Values(
    PictureCase{"aboutFace", zentrax::assets::AboutFace, QSize(100, 20), seaGreen},
    PictureCase{"exitFace", zentrax::assets::ExitFace, QSize(100, 20), [](QRgb p) { return seaGreen(p) || red(p); }},
    PictureCase{"decryptFace", zentrax::assets::DecryptFace, QSize(100, 20), seaGreen},
    PictureCase{"encryptFace", zentrax::assets::EncryptFace, QSize(100, 20), seaGreen},
    PictureCase{"titleBanner", zentrax::assets::TitleBanner, QSize(355, 15), red},
    PictureCase{"nameBanner", zentrax::assets::NameBanner, QSize(75, 200), green},
    PictureCase{"creditsBanner", zentrax::assets::CreditsBanner, QSize(300, 20), cyan}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });
// clang-format on

// The window loads its pictures by these paths; each one, and its 2x variant, is in the resources.
TEST(ResourcePaths, allOpenInTheResources)
{
    for (const int size : zentrax::assets::IconSizes) {
        const QString path = QString::fromLatin1(zentrax::assets::IconPngPattern).arg(size);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    EXPECT_TRUE(QFile::exists(QString::fromLatin1(zentrax::assets::Icon)));
    for (const char* path : zentrax::assets::Pictures) {
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(path))) << path;
        EXPECT_TRUE(QFile::exists(twiceOf(path))) << path;
    }
}

// A button (89 x 17) shows its face (100 x 20) centred and cuts the rest: nothing lit may lie in the
// cut. At 1x the centred face sits 5.5 pixels in, so either rounding of that may happen.
TEST(ButtonFace, keepsItsLetteringInsideWhatTheButtonShows)
{
    for (const char* path : {zentrax::assets::AboutFace, zentrax::assets::ExitFace, zentrax::assets::DecryptFace,
                             zentrax::assets::EncryptFace}) {
        for (const auto& [file, shown] :
             {std::pair{QString::fromLatin1(path), QRect(6, 2, 88, 16)}, {twiceOf(path), QRect(11, 3, 178, 34)}}) {
            const QImage face = load(file);
            int outside = 0;
            for (int y = 0; y < face.height(); ++y) {
                for (int x = 0; x < face.width(); ++x)
                    outside += !shown.contains(x, y) && lit(face.pixel(x, y)) ? 1 : 0;
            }
            EXPECT_EQ(outside, 0) << file.toStdString();
        }
    }
}

TEST(ExitFace, putsTheRedCrossAfterTheWord)
{
    const QImage face = load(QString::fromLatin1(zentrax::assets::ExitFace));
    double greenX = 0, redX = 0;
    int greens = 0, reds = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QRgb p = face.pixel(x, y);
            if (lit(p) && seaGreen(p)) {
                greenX += x;
                ++greens;
            } else if (lit(p) && red(p)) {
                redX += x;
                ++reds;
            }
        }
    }
    ASSERT_GT(greens, 20);
    ASSERT_GT(reds, 20);
    EXPECT_GT(redX / reds, greenX / greens + 20);
}

// The icon file read as bytes: the directory, then each image's header.
TEST(Icon, holdsA32AndA16PixelImageOf16Colours)
{
    QFile file(QString::fromLatin1(zentrax::assets::Icon));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(data + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(data + at); };

    ASSERT_GE(bytes.size(), 6 + 2 * 16);
    EXPECT_EQ(u16(0), 0);
    EXPECT_EQ(u16(2), 1); // an icon, not a cursor
    ASSERT_EQ(u16(4), 2);
    const int sizes[] = {32, 16};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const qsizetype entry = 6 + 16 * i;
        const int size = sizes[i];
        EXPECT_EQ(data[entry], size);
        EXPECT_EQ(data[entry + 1], size);
        EXPECT_EQ(data[entry + 2], 16); // colours
        EXPECT_EQ(u16(entry + 4), 1);   // planes
        EXPECT_EQ(u16(entry + 6), 4);   // bits a pixel
        const quint32 length = u32(entry + 8);
        const quint32 offset = u32(entry + 12);
        ASSERT_LE(static_cast<qint64>(offset) + length, bytes.size());
        // Header, 16-entry palette, 4-bit colour rows and 1-bit mask rows, each row padded to 4 bytes.
        const int colourRow = (size * 4 + 31) / 32 * 4, maskRow = (size + 31) / 32 * 4;
        EXPECT_EQ(length, quint32(40 + 16 * 4 + (colourRow + maskRow) * size));
        EXPECT_EQ(u32(offset), 40u);
        EXPECT_EQ(u32(offset + 4), quint32(size));
        EXPECT_EQ(u32(offset + 8), quint32(2 * size)); // colours and mask together
        EXPECT_EQ(u16(offset + 14), 4);
        EXPECT_EQ(u32(offset + 16), 0u); // uncompressed
    }
}

// The icon's design, checked on one image of it: a grey-framed screen with a green grid and a white
// wave, every edge on whole pixels. The grid's lines run across the whole screen, so the green pixels'
// bounding box is the screen; the wave crosses it from side to side, so white shows in nearly every
// column inside that box. Outside the screen only the palette's black, grey, silver and white may
// appear, fully opaque or fully transparent: a frame scaled off the pixel grid would blur into other
// shades there.
void expectIconDesign(const QImage& image)
{
    const QRgb black = qRgb(0, 0, 0), silver = qRgb(192, 192, 192), grey = qRgb(128, 128, 128),
               gridGreen = qRgb(0, 128, 0), white = qRgb(255, 255, 255);
    ASSERT_EQ(image.width(), image.height());
    int transparent = 0, frame = 0;
    QRect screen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ASSERT_TRUE(qAlpha(p) == 0 || qAlpha(p) == 255) << x << "," << y;
            transparent += qAlpha(p) == 0 ? 1 : 0;
            frame += p == silver || p == grey ? 1 : 0;
            if (p == gridGreen)
                screen |= QRect(x, y, 1, 1);
        }
    }
    EXPECT_GT(transparent, 0); // the corners are left to the desktop
    EXPECT_GT(frame, image.width() * image.height() / 8);
    // The screen takes a good part of the icon, and the frame lies round it on every side.
    EXPECT_GE(screen.width(), image.width() / 2);
    EXPECT_GE(screen.height(), image.height() / 3);
    for (const QPoint outside :
         {QPoint(screen.left() - 1, screen.center().y()), QPoint(screen.right() + 1, screen.center().y()),
          QPoint(screen.center().x(), screen.top() - 1), QPoint(screen.center().x(), screen.bottom() + 1)}) {
        const QRgb p = image.pixel(outside);
        EXPECT_TRUE(p == silver || p == grey || p == white) << outside.x() << "," << outside.y();
    }
    int offPalette = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const bool palette = qAlpha(p) == 0 || p == black || p == grey || p == silver || p == white;
            offPalette += !screen.contains(x, y) && !palette ? 1 : 0;
        }
    }
    EXPECT_EQ(offPalette, 0);
    // The smooth wave of the large sizes is white in its core; the palette images' wave is white.
    const QRect inside = screen.adjusted(1, 1, -1, -1);
    int waveColumns = 0;
    for (int x = inside.left(); x <= inside.right(); ++x) {
        bool wave = false;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            wave = wave || std::min({qRed(p), qGreen(p), qBlue(p)}) >= 224;
        }
        waveColumns += wave ? 1 : 0;
    }
    EXPECT_GE(waveColumns, inside.width() * 9 / 10);
}

TEST(Icon, showsAGreyFramedScreenWithAGreenGridAndAWhiteWave)
{
    QImageReader reader(QString::fromLatin1(zentrax::assets::Icon));
    ASSERT_EQ(reader.imageCount(), 2);
    std::vector<int> sizes;
    do {
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        sizes.push_back(image.width());
        SCOPED_TRACE("size " + std::to_string(image.width()));
        expectIconDesign(image);
    } while (reader.jumpToNextImage());
    EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
}

QImage iconPng(int size)
{
    QImageReader reader(QString::fromLatin1(zentrax::assets::IconPngPattern).arg(size));
    EXPECT_EQ(reader.format(), "png") << size;
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

TEST(Icon, comesAsAPngOfEveryThemeSizeWithSharpEdges)
{
    for (const int size : zentrax::assets::IconSizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        const QImage image = iconPng(size);
        ASSERT_EQ(image.size(), QSize(size, size));
        expectIconDesign(image);
    }
}

// Each PNG, brought to 32 pixels, matches the 32-pixel image of the .ico closely, and far better than
// the same image upside down does, so no size drifted to another drawing. The 16-pixel layout is fitted
// by hand (its frame takes the top row, its grid has two lines a way), so it matches least: 0.65, where
// 48 gives 0.91 and the multiples of 32 give 0.99.
TEST(Icon, isTheSameDrawingAtEverySize)
{
    QImageReader reader(QString::fromLatin1(zentrax::assets::Icon));
    const QImage reference = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), QSize(32, 32));
    for (const int size : zentrax::assets::IconSizes) {
        const QImage image = iconPng(size)
                                 .convertToFormat(QImage::Format_RGB32)
                                 .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double own = correlation(reference, image);
        EXPECT_GT(own, 0.6) << size;
        EXPECT_GT(own, correlation(reference.mirrored(false, true), image) + 0.3) << size;
    }
}

} // namespace
