/*
 * Loads pictures at the density the screen needs and builds the icon from the resource files that
 * exist. A doubled picture that fails to load falls through to the plain one.
 */
#include "pictures.h"

#include <QFileInfo>

namespace zentrax::pictures {

QPixmap load(const QString& path, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1.0) {
        const QFileInfo info(path);
        const QString doubled =
            info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String("@2x.") + info.suffix();
        QPixmap large(doubled);
        if (!large.isNull()) {
            large.setDevicePixelRatio(2.0);
            return large;
        }
    }
    return QPixmap(path);
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const QString& path : {Icon, IconPng}) {
        // addFile() may leave the icon non-null even for a missing file.
        if (QFileInfo::exists(path)) {
            icon.addFile(path);
        }
    }
    return icon;
}

} // namespace zentrax::pictures
