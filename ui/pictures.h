// The window's pictures and icon, loaded from the program's compiled-in resources.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zentrax::pictures {

// Resource paths. Each JPEG has a twice-as-large "@2x" variant beside it for high-density screens.
inline const QString Icon = QStringLiteral(":/assets/zentrax.ico"); // 32 x 32 and 16 x 16, 16 colours
inline const QString IconPng = QStringLiteral(":/assets/zentrax.png");
inline const QString AboutFace = QStringLiteral(":/assets/about.jpg");       // 100 x 20
inline const QString ExitFace = QStringLiteral(":/assets/exit.jpg");         // 100 x 20
inline const QString DecryptFace = QStringLiteral(":/assets/decrypt.jpg");   // 100 x 20
inline const QString EncryptFace = QStringLiteral(":/assets/encrypt.jpg");   // 100 x 20
inline const QString TitleBanner = QStringLiteral(":/assets/title.jpg");     // 355 x 15
inline const QString NameBanner = QStringLiteral(":/assets/name.jpg");       // 75 x 200
inline const QString CreditsBanner = QStringLiteral(":/assets/credits.jpg"); // 300 x 20

// The picture at path for a screen of devicePixelRatio device pixels per pixel: the "@2x" variant,
// marked as such, where the ratio is above 1 and the variant exists, else the picture itself.
// A null pixmap when neither can be read (the window then still works, without that picture).
[[nodiscard]] QPixmap load(const QString& path, qreal devicePixelRatio);

// The program's icon in every size the resources hold; a null icon when they hold none.
[[nodiscard]] QIcon applicationIcon();

} // namespace zentrax::pictures
