/*
 * Casts soft shadows under shapes the gauges draw. drawShadow renders the path alone into a
 * transparent image sized in device pixels and blurs it through blur, which runs boxPass three
 * times along rows and then along columns. It then draws the result offset and clipped to the
 * requested area. The image is premultiplied ARGB throughout, so a box average treats colour and
 * alpha alike.
 */
#include "controls/gauges/KLGaugeShadow.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace KLGaugeShadow {

namespace {

// One box pass of half-width radius along rows (horizontal) or columns, with running sums.
void boxPass(QImage& image, int radius, bool horizontal)
{
    if (radius <= 0)
        return;
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const int window = 2 * radius + 1;
    // The line is copied out before writing, so each average reads the original pixels and not
    // ones already blurred in this pass.
    std::vector<QRgb> line(std::size_t(length), 0);
    for (int l = 0; l < lines; ++l) {
        auto pixel = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                              : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
        };
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = pixel(i);
        long sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const QRgb c = line[std::size_t(i)];
            sum[0] += sign * qAlpha(c);
            sum[1] += sign * qRed(c);
            sum[2] += sign * qGreen(c);
            sum[3] += sign * qBlue(c);
        };
        // Outside pixels are skipped but the divisor stays at window, so they count as
        // transparent: with radius 2, pixel 0 sums only indexes 0 to 2 and divides by 5.
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            pixel(i) = qRgba(int(sum[1] / window), int(sum[2] / window), int(sum[3] / window), int(sum[0] / window));
            // Slides the window from i to i+1 by dropping its left end and taking the next pixel
            // on the right.
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

}

void blur(QImage& image, double sigma)
{
    if (sigma <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three boxes of width w spread like a Gaussian whose variance is 3 (w² - 1) / 12.
    const int boxWidth = std::max(1, int(std::lround(std::sqrt(4 * sigma * sigma + 1))));
    const int radius = boxWidth / 2;
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, radius, true);
        boxPass(image, radius, false);
    }
}

void drawShadow(QPainter& painter, const QPainterPath& path, const QColor& color, QPointF offset, double blurPoints,
                const QRectF& area)
{
    const QPaintDevice* device = painter.device();
    const double scale = device ? device->devicePixelRatioF() : 1.0;
    // The part of the shape whose blurred shadow can reach the area.
    const double reach = 3 * blurPoints + 1;
    // Example: area (0,0,100,50) with offset (2,3) and blur 4 gives reach 13 and a source at
    // (-15,-16) of size 126 by 76.
    const QRectF source = area.translated(-offset).adjusted(-reach, -reach, reach, reach);
    QImage shadow(QSize(int(std::ceil(source.width() * scale)), int(std::ceil(source.height() * scale))),
                  QImage::Format_ARGB32_Premultiplied);
    if (shadow.isNull())
        return;
    shadow.fill(Qt::transparent);
    {
        // The painter ends at the closing brace, so the shape is finished before blur rewrites the
        // image.
        QPainter shape(&shadow);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.scale(scale, scale);
        shape.translate(-source.topLeft());
        shape.fillPath(path, color);
    }
    blur(shadow, blurPoints / 2 * scale);
    shadow.setDevicePixelRatio(scale);
    painter.save();
    painter.setClipRect(area, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.drawImage(source.topLeft() + offset, shadow);
    painter.restore();
}

}
