// SPDX-License-Identifier: MIT
// assetgen: draws the window's pictures and the program's icon into a folder.
//   assetgen OUTPUT_FOLDER [--preview PREVIEW_FOLDER]
// With --preview it also writes enlarged PNG copies of what it wrote, to look at (nearest-neighbour,
// so every pixel shows).
#include "assets/assets.h"
#include "tools/assetgen/icon.h"
#include "tools/assetgen/jpegwriter.h"
#include "tools/assetgen/lettering.h"
#include "tools/assetgen/pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int JpegQuality = 95;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool saveImage(const QImage& image, const QString& path)
{
    if (!image.save(path)) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QString atTwice(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
}

QImage enlarged(const QImage& image, int factor)
{
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application, but no screen: the offscreen platform serves unless one is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments().mid(1);
    QString previews;
    if (args.size() == 3 && args[1] == QStringLiteral("--preview"))
        previews = args[2];
    if (args.size() != 1 && previews.isEmpty()) {
        std::fprintf(stderr, "usage: assetgen OUTPUT_FOLDER [--preview PREVIEW_FOLDER]\n");
        return 2;
    }
    const QDir out(args[0]);
    if (!QDir().mkpath(out.path()) || (!previews.isEmpty() && !QDir().mkpath(previews))) {
        std::fprintf(stderr, "assetgen: cannot create the output folders\n");
        return 1;
    }
    std::printf("font: %s\n", qPrintable(fontFamilyInUse()));

    bool ok = writeFile(out.filePath(QStringLiteral("zentrax.ico")), iconFile());
    for (const int size : zentrax::assets::IconSizes)
        ok = saveImage(iconImage(size), out.filePath(QStringLiteral("zentrax-%1.png").arg(size))) && ok;
    for (const Picture& picture : pictures()) {
        const QImage single = picture.draw(1);
        const QImage twice = picture.draw(2);
        ok = writeFile(out.filePath(picture.fileName), encodeJpeg(single, JpegQuality)) && ok;
        ok = writeFile(out.filePath(atTwice(picture.fileName)), encodeJpeg(twice, JpegQuality)) && ok;
        if (!previews.isEmpty()) {
            // Previews of the files as written, JPEG artefacts included.
            const QString base = QDir(previews).filePath(QFileInfo(picture.fileName).completeBaseName());
            const QImage singleJpeg(out.filePath(picture.fileName));
            const QImage twiceJpeg(out.filePath(atTwice(picture.fileName)));
            ok = saveImage(enlarged(singleJpeg, 4), base + QStringLiteral("-1x.png")) && ok;
            ok = saveImage(enlarged(twiceJpeg, 2), base + QStringLiteral("-2x.png")) && ok;
        }
    }
    if (!previews.isEmpty()) {
        // Every icon size blown up to 256 pixels or more, whole pixels kept, to check each edge is sharp.
        for (const int size : zentrax::assets::IconSizes) {
            const QString preview = QDir(previews).filePath(QStringLiteral("zentrax-%1.png").arg(size));
            ok = saveImage(enlarged(QImage(out.filePath(QStringLiteral("zentrax-%1.png").arg(size))),
                                    std::max(1, 256 / size)),
                           preview) &&
                 ok;
        }
    }
    return ok ? 0 : 1;
}
