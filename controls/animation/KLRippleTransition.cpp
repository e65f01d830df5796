/*
 * Renders one ripple frame. Pixels inside the radius come from the target and those outside from
 * the source; those within half the ring width of the radius are shifted along the radius and
 * tinted from a shading image. KLRippleOverlay is a child widget, found by its object name, that
 * repaints the whole frame over its parent. setTime and setWidth trigger a repaint.
 */
#include "controls/animation/KLRippleTransition.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The object name by which attach, detach and of find the overlay among a view's children.
constexpr char kRippleOverlayName[] = "KLRippleOverlay";

// Takes the nearest pixel, with coordinates clamped to the image edges.
QRgb sampleClamped(const QImage& image, double x, double y)
{
    const int ix = std::clamp(int(std::lround(x)), 0, image.width() - 1);
    const int iy = std::clamp(int(std::lround(y)), 0, image.height() - 1);
    return image.pixel(ix, iy);
}

int blendChannel(int base, int shade, double amount)
{
    return std::clamp(int(std::lround(base + (shade - base) * amount)), 0, 255);
}

}

// inputTime scales the source's diagonal: a 300×400 source at time 0.5 gives 0.5 × 500 = 250.
double KLRippleTransition::radius() const
{
    return inputTime * std::hypot(double(source.width()), double(source.height()));
}

QImage KLRippleTransition::render() const
{
    if (source.isNull())
        return {};
    const QImage from = source.convertToFormat(QImage::Format_ARGB32);
    // A null target falls back to the source, and the target is scaled to the source's size.
    const QImage to = (target.isNull() ? source : target).scaled(from.size()).convertToFormat(QImage::Format_ARGB32);
    const QImage shading = shadingImage.convertToFormat(QImage::Format_ARGB32);
    const double cx = inputCenter.x();
    // inputCenter's y axis points up, so it is flipped back to image rows.
    const double cy = from.height() - inputCenter.y();
    const double r = radius();
    const double halfWidth = std::max(inputWidth, 0.0) / 2;

    QImage frame(from.size(), QImage::Format_ARGB32);
    for (int y = 0; y < frame.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const double dx = x - cx;
            const double dy = y - cy;
            const double d = std::hypot(dx, dy);
            // u runs from −1 to 1 across the ring. A width of zero gives 2, which places every
            // pixel outside the ring.
            const double u = halfWidth > 0 ? (d - r) / halfWidth : 2.0;
            if (std::abs(u) >= 1) {
                line[x] = (d < r ? to : from).pixel(x, y);
                continue;
            }
            // The ring's surface is a raised cosine across its width; its slope bends
            // the picture towards or away from the centre.
            const double slope = -std::sin(std::numbers::pi * u);
            const double ux = d > 0 ? dx / d : 0;
            const double uy = d > 0 ? dy / d : 0;
            // The shift is at most a quarter of inputScale pixels.
            const double shift = slope * inputScale * 0.25;
            const QImage& under = d < r ? to : from;
            const QRgb refracted = sampleClamped(under, x - ux * shift, y - uy * shift);
            QRgb out = refracted;
            if (!shading.isNull()) {
                // With slope 0 this samples the middle of the shading image.
                const double sx = (1 + ux * slope) / 2 * (shading.width() - 1);
                const double sy = (1 + uy * slope) / 2 * (shading.height() - 1);
                const QRgb shade = sampleClamped(shading, sx, sy);
                // At most 80 % of the shade is blended in, weighted by its alpha.
                const double amount = qAlpha(shade) / 255.0 * std::abs(slope) * 0.8;
                out = qRgba(blendChannel(qRed(refracted), qRed(shade), amount),
                            blendChannel(qGreen(refracted), qGreen(shade), amount),
                            blendChannel(qBlue(refracted), qBlue(shade), amount), qAlpha(refracted));
            }
            line[x] = out;
        }
    }
    return frame;
}

// The overlay covers the whole view and lets mouse events pass through.
KLRippleOverlay::KLRippleOverlay(QWidget& view, KLRippleTransition filter) : QWidget(&view), filter_(std::move(filter))
{
    setObjectName(QLatin1String(kRippleOverlayName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(view.rect());
}

KLRippleOverlay* KLRippleOverlay::attach(QWidget& view, KLRippleTransition filter)
{
    // Detaches first, so a view holds at most one overlay.
    detach(view);
    auto* overlay = new KLRippleOverlay(view, std::move(filter));
    overlay->raise();
    overlay->show();
    return overlay;
}

void KLRippleOverlay::detach(QWidget& view)
{
    // Iterates a copy, since each delete removes a child from the view's list.
    const QObjectList children = view.children();
    for (QObject* child : children) {
        if (child->objectName() == QLatin1String(kRippleOverlayName))
            delete child;
    }
}

KLRippleOverlay* KLRippleOverlay::of(const QWidget& view)
{
    for (QObject* child : view.children()) {
        if (child->objectName() == QLatin1String(kRippleOverlayName))
            return static_cast<KLRippleOverlay*>(child);
    }
    return nullptr;
}

void KLRippleOverlay::setTime(double time)
{
    filter_.inputTime = time;
    update();
}

void KLRippleOverlay::setWidth(double width)
{
    filter_.inputWidth = width;
    update();
}

void KLRippleOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Each paint renders the whole frame again.
    painter.drawImage(rect(), filter_.render());
}
