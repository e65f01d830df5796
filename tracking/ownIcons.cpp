/*
 * Loads icons as images: a resource SVG by name, an SVG file rendered at kPoints with a pixel
 * ratio of 2, or any other file read as a plain image.
 */
#include "tracking/ownIcons.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

namespace ownIcons {

namespace {

QImage render(QSvgRenderer& renderer)
{
    constexpr qreal kScale = 2;
    QImage image(QSize(kPoints, kPoints) * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    image.setDevicePixelRatio(kScale);
    return image;
}

} // namespace

QImage named(const QString& name)
{
    // An empty name or a name holding "/" gives an empty image, so only the icons folder is read.
    if (name.isEmpty() || name.contains(u'/'))
        return {};
    return fromFile(QStringLiteral(":/nocturo/icons/") + name + QStringLiteral(".svg"));
}

QImage fromFile(const QString& path)
{
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        return renderer.isValid() ? render(renderer) : QImage();
    }
    if (!QFileInfo(path).isFile())
        return {};
    return QImage(path);
}

}
