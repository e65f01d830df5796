#pragma once
// The soft shadows of the gauges: what a shape casts, offset and blurred as a drawing
// context's shadow would be. QPainter has no shadow of its own, so the shape is drawn
// into an image of its own, blurred there and laid under it.
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace KLGaugeShadow {

// The image blurred in place, every channel alike (premultiplied formats only), by a
// Gaussian of standard deviation sigma pixels, approximated by three box passes. Pixels
// beyond the edges count as transparent.
void blur(QImage& image, double sigma);

// Draws the shadow that path would cast when filled with its fill rule: colour, moved by
// offset and blurred by blur (both in the painter's points; a blur of b spreads like a
// Gaussian of b/2), as far as it falls inside area. Only the shadow is drawn, not the shape.
void drawShadow(QPainter& painter, const QPainterPath& path, const QColor& color, QPointF offset, double blur,
                const QRectF& area);

}
