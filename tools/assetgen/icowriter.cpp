// SPDX-License-Identifier: MIT
#include "tools/assetgen/icowriter.h"

#include <QtEndian>

// Implementation notes: an .ico file is a 6-byte ICONDIR (reserved 0, type 1, image count), one
// 16-byte ICONDIRENTRY an image (width, height, colour count, reserved, planes, bits a pixel, size and
// offset of the image's bytes), then each image as a headerless BMP: a 40-byte BITMAPINFOHEADER whose
// height counts the colour bitmap and the mask together (twice the image's height), the palette as
// 16 blue-green-red-zero quads, the 4-bit colour bitmap (left pixel in the high nibble) and the 1-bit
// mask (left pixel in the top bit, 1 = transparent). Both bitmaps run bottom row first, each row
// padded to a multiple of 4 bytes. All numbers are little-endian.

namespace {

constexpr int BitsPerPixel = 4;
constexpr int HeaderSize = 40;
constexpr int PaletteSize = 16 * 4;

int rowBytes(int width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

void put8(QByteArray& out, int v)
{
    out.append(static_cast<char>(v));
}

void put16(QByteArray& out, int v)
{
    char bytes[2];
    qToLittleEndian(static_cast<quint16>(v), bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, qint64 v)
{
    char bytes[4];
    qToLittleEndian(static_cast<quint32>(v), bytes);
    out.append(bytes, 4);
}

QByteArray imageBytes(const Palette16& palette, const IndexedImage& image)
{
    const int colourRow = rowBytes(image.width, BitsPerPixel);
    const int maskRow = rowBytes(image.width, 1);
    QByteArray out;
    put32(out, HeaderSize);
    put32(out, image.width);
    put32(out, 2 * image.height);
    put16(out, 1); // planes
    put16(out, BitsPerPixel);
    put32(out, 0); // no compression
    put32(out, (colourRow + maskRow) * image.height);
    put32(out, 0); // no preferred resolution, either way
    put32(out, 0);
    put32(out, 16); // palette entries used
    put32(out, 0);  // all of them important
    for (QRgb colour : palette) {
        put8(out, qBlue(colour));
        put8(out, qGreen(colour));
        put8(out, qRed(colour));
        put8(out, 0);
    }
    auto index = [&image](int x, int y) { return static_cast<std::size_t>(y * image.width + x); };
    for (int y = image.height - 1; y >= 0; --y) {
        QByteArray row(colourRow, '\0');
        for (int x = 0; x < image.width; ++x) {
            // Transparent pixels hold colour 0, black: with the mask set, black leaves the desktop as it is.
            const int value = image.transparent[index(x, y)] ? 0 : image.pixels[index(x, y)] & 0x0F;
            row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? value << 4 : value));
        }
        out.append(row);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < image.width; ++x) {
            if (image.transparent[index(x, y)])
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

} // namespace

QByteArray encodeIco(const Palette16& palette, const std::vector<IndexedImage>& images)
{
    if (images.empty() || images.size() > 0xFFFF)
        return {};
    for (const IndexedImage& image : images) {
        const auto count = static_cast<std::size_t>(image.width * image.height);
        if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256 ||
            image.pixels.size() != count || image.transparent.size() != count)
            return {};
    }

    std::vector<QByteArray> bodies;
    for (const IndexedImage& image : images)
        bodies.push_back(imageBytes(palette, image));

    QByteArray out;
    put16(out, 0); // reserved
    put16(out, 1); // an icon, not a cursor
    put16(out, static_cast<int>(images.size()));
    qint64 offset = 6 + 16 * static_cast<qint64>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        put8(out, images[i].width % 256); // 256 is written as 0
        put8(out, images[i].height % 256);
        put8(out, 16); // colours in the palette
        put8(out, 0);  // reserved
        put16(out, 1); // planes
        put16(out, BitsPerPixel);
        put32(out, bodies[i].size());
        put32(out, offset);
        offset += bodies[i].size();
    }
    for (const QByteArray& body : bodies)
        out.append(body);
    return out;
}
