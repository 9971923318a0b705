// SPDX-License-Identifier: MIT
// Windows icon files with 16-colour images: each image is 4 bits a pixel into one shared 16-entry
// palette, with a 1-bit transparency mask. Qt's own icon writer only writes 32-bit images.
#pragma once

#include <QByteArray>
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

using Palette16 = std::array<QRgb, 16>; // entry i: the colour of pixel value i

// One image of an icon, top row first.
struct IndexedImage
{
    int width = 0; // 1..256 pixels
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height palette indices, each 0..15
    std::vector<bool> transparent;    // width * height; true where the desktop shows through
};

// The bytes of an .ico file holding images in the given order, all with palette.
// Returns an empty array when an image's size or pixel count is out of range.
[[nodiscard]] QByteArray encodeIco(const Palette16& palette, const std::vector<IndexedImage>& images);
