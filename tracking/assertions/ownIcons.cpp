/*
 * named looks up an SVG in the compiled icon resources; fromFile renders SVGs at double pixel
 * density and reads other formats as plain images.
 */
#include "tracking/assertions/ownIcons.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

namespace ownIcons {

namespace {

QImage render(QSvgRenderer& renderer, int points)
{
    // 32 points gives a 64×64 image with pixel ratio 2.
    constexpr qreal kScale = 2;
    QImage image(QSize(points, points) * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    image.setDevicePixelRatio(kScale);
    return image;
}

} // namespace

QImage named(const QString& name, int points)
{
    // Empty or slashed names answer a null image, keeping lookups inside the icon folder.
    if (name.isEmpty() || name.contains(u'/'))
        return {};
    return fromFile(QStringLiteral(":/nocturo/icons/") + name + QStringLiteral(".svg"), points);
}

QImage fromFile(const QString& path, int points)
{
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        return renderer.isValid() ? render(renderer, points) : QImage();
    }
    if (!QFileInfo(path).isFile())
        return {};
    return QImage(path);
}

}
