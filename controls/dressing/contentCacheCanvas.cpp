/*
 * Holds up to two retained snapshot images together with the rectangles, in points, where they are
 * drawn. The setters take the image's pixel size, convert it through devicePixelRatioF and call
 * updateLayout, which places the second image after the first and repaints. Paint draws whichever
 * images are present, and Close and releaseImages drop both references.
 */
#include "controls/dressing/contentCacheCanvas.h"

#include "bridge/ui/AppKitViews.h"

#include <QPainter>

namespace {

QRectF cachedImageTarget(const Foundation::NSRect& rect)
{
    // Copies the rectangle field by field into Qt's type; the origin is top left, as the canvas
    // draws.
    return QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

}

contentCacheCanvas::contentCacheCanvas(QWidget* parent) : fw::Canvas(parent) {}

void contentCacheCanvas::setCachedImage(ns::Image* image)
{
    // The new image is retained before the old one is given up, so assigning the image
    // already held keeps it alive.
    ns::Ref<ns::Image> previous = std::move(mcachedImage);
    mcachedImage = ns::Ref<ns::Image>::retained(image);
    if (image) {
        // An image 800 × 600 pixels at scale 2 gives a 400 × 300 point rectangle. The origin keeps
        // whatever imageRect_ held before.
        imageRect_.size = {double(image->image().width()), double(image->image().height())};
        imageRect_ = convertRectFromBacking(imageRect_);
    }
    // The old reference is released only here, after the new one has been taken.
    previous = nullptr;
    updateLayout();
}

void contentCacheCanvas::setSecondCachedImage(ns::Image* image)
{
    ns::Ref<ns::Image> previous = std::move(msecondCachedImage);
    msecondCachedImage = ns::Ref<ns::Image>::retained(image);
    if (image) {
        secondImageRect_.origin.x = imageRect_.size.width;
        secondImageRect_.size = {double(image->image().width()), double(image->image().height())};
        // The conversion also divides the origin by the scale; updateLayout then sets origin.x
        // again.
        secondImageRect_ = convertRectFromBacking(secondImageRect_);
    }
    previous = nullptr;
    updateLayout();
}

void contentCacheCanvas::updateLayout()
{
    // Setting the origin again after any conversion makes the second image start exactly at the
    // first one's width in points, for example at 400 with the image above.
    if (msecondCachedImage)
        secondImageRect_.origin.x = imageRect_.size.width;
    update();
}

void contentCacheCanvas::releaseImages()
{
    mcachedImage = nullptr;
    msecondCachedImage = nullptr;
}

void contentCacheCanvas::Close()
{
    releaseImages();
}

void contentCacheCanvas::Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)areas;
    // With nothing held, the painter state is not touched at all.
    if (!mcachedImage && !msecondCachedImage)
        return;
    QPainter& context = CoreGraphics::CGContextInstance(g);
    // The save and restore keep the smoothing hint from carrying over into drawing done later
    // through g.
    context.save();
    context.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mcachedImage)
        context.drawImage(cachedImageTarget(imageRect_), mcachedImage->image());
    if (msecondCachedImage)
        context.drawImage(cachedImageTarget(secondImageRect_), msecondCachedImage->image());
    context.restore();
}

Foundation::NSRect contentCacheCanvas::convertRectFromBacking(const Foundation::NSRect& rect) const
{
    const double scale = devicePixelRatioF();
    // A ratio of zero or less returns the rectangle unchanged instead of dividing by it.
    if (scale <= 0)
        return rect;
    return Foundation::NSRect({rect.origin.x / scale, rect.origin.y / scale},
                              {rect.size.width / scale, rect.size.height / scale});
}
