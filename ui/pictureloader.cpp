// SPDX-License-Identifier: MIT
#include "ui/pictureloader.h"

#include "assets/assets.h"

#include <QFileInfo>

namespace zentrax::pictures {

QPixmap load(const char* path, qreal devicePixelRatio)
{
    const QString file = QString::fromLatin1(path);
    if (devicePixelRatio > 1.0) {
        const QFileInfo info(file);
        const QString doubled =
            info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String("@2x.") + info.suffix();
        QPixmap large(doubled);
        if (!large.isNull()) {
            // This is the variant's own ratio, not the screen's: even at 1.5, its 200 x 40 pixels
            // must measure 100 x 20 in layout, or the picture would show at double size.
            large.setDevicePixelRatio(2.0);
            return large;
        }
    }
    return QPixmap(file);
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : assets::IconSizes) {
        icon.addFile(QString::fromLatin1(assets::IconPngPattern).arg(size), QSize(size, size));
    }
    return icon;
}

} // namespace zentrax::pictures
