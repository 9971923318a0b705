// SPDX-License-Identifier: MIT
// The seven pictures of the window: their file names, their sizes at 1x and how each is drawn.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

struct Picture
{
    QString fileName;          // in the assets folder; the 2x variant adds "@2x" before the extension
    QSize size;                // at 1x, in pixels
    QImage (*draw)(int scale); // draws the picture at size * scale, scale 1 or 2
};

[[nodiscard]] const std::vector<Picture>& pictures();
