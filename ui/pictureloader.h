// SPDX-License-Identifier: MIT
// The window's pictures and icon, loaded from the program's compiled-in resources (their paths are in
// assets.h).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zentrax::pictures {

// The picture at path for a screen of devicePixelRatio device pixels per pixel: the "@2x" variant,
// marked as such, where the ratio is above 1 and the variant exists, else the picture itself.
// A null pixmap when neither can be read (the window then still works, without that picture).
[[nodiscard]] QPixmap load(const char* path, qreal devicePixelRatio);

// The program's icon in every size the resources hold.
[[nodiscard]] QIcon applicationIcon();

} // namespace zentrax::pictures
