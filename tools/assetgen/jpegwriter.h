// SPDX-License-Identifier: MIT
// JPEG files without chroma subsampling. Qt's writer always halves the colour resolution (4:2:0),
// which smears thin coloured strokes on black; these pictures are mostly such strokes.
#pragma once

#include <QByteArray>
#include <QImage>

// The image as a baseline JPEG file at quality (1..100), every colour sample kept (4:4:4), with
// optimised Huffman tables. Returns an empty array when the image is null or encoding fails.
[[nodiscard]] QByteArray encodeJpeg(const QImage& image, int quality);
