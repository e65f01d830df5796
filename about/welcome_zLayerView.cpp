/*
 * Draws the zoom layers and moves them when a KLAnimator drives them. The image and the source
 * rectangle live in function-local statics that every instance shares: the first Open loads the
 * image and makes its full size the source. Each animation step sets the layer's alpha, its
 * brightening strength and its frame from the progress. Paint then draws the shared image into a
 * buffer of the layer's own, dodges it there and paints the buffer at the layer's alpha. playZoom
 * and stopZoom add or remove the animators of a whole set of layers at once.
 */
#include "about/welcome_zLayerView.h"

#include "bridge/NSImage.h"
#include "controls/animation/KLAnimator.h"
#include "fw/ui/Window.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <utility>

namespace {

std::shared_ptr<NSImage>& sharedZIcon()
{
    static std::shared_ptr<NSImage> icon;
    return icon;
}

Foundation::NSRect& sharedSourceRect()
{
    static Foundation::NSRect rect;
    return rect;
}

// Returns null unless the shared image exists, its handle casts to ns::Image and that image holds
// pixels; Paint draws nothing on null.
const QImage* zLayerNativeImage()
{
    const auto& icon = sharedZIcon();
    if (!icon)
        return nullptr;
    const auto* image = ns::cast<ns::Image>(icon->Handle());
    if (!image || image->image().isNull())
        return nullptr;
    return &image->image();
}

QRectF zLayerQRect(const Foundation::NSRect& rect)
{
    return QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

}

welcome_zLayerView::welcome_zLayerView(QWidget* parent, int index) : fw::Canvas(parent), index_(index)
{
    // The layer only shows; presses and drags go to what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setDrawsFocusRing(false);
}

std::shared_ptr<NSImage> welcome_zLayerView::zIcon()
{
    return sharedZIcon();
}

void welcome_zLayerView::setZIcon(std::shared_ptr<NSImage> icon)
{
    sharedZIcon() = std::move(icon);
}

Foundation::NSRect welcome_zLayerView::sourceRect()
{
    return sharedSourceRect();
}

void welcome_zLayerView::setSourceRect(const Foundation::NSRect& rect)
{
    sharedSourceRect() = rect;
}

// An unchanged value returns early, without scheduling a repaint.
void welcome_zLayerView::setAlphaValue(double alpha)
{
    if (alpha == alpha_)
        return;
    alpha_ = alpha;
    update();
}

// For a window parent only the content counts: a window 500 high whose content starts at y 22
// gives 478. A layer without a parent measures against 0.
double welcome_zLayerView::parentHeight() const
{
    QWidget* parent = parentWidget();
    if (!parent)
        return 0;
    if (auto* window = qobject_cast<fw::Window*>(parent))
        return double(window->height() - window->contentOrigin().y());
    return double(parent->height());
}

// Worked example: in a parent 441 high, a rect at y 20 that is 25 high becomes y 441 − 45 = 396.
// Flipping that result again gives 20 back.
Foundation::NSRect welcome_zLayerView::flipped(const Foundation::NSRect& rect, double parentHeight)
{
    Foundation::NSRect result = rect;
    result.origin.y = parentHeight - (rect.origin.y + rect.size.height);
    return result;
}

// Inside a window the position is taken from the content origin, so it matches the height
// parentHeight measures against.
Foundation::NSRect welcome_zLayerView::frame() const
{
    QPoint origin = pos();
    if (auto* window = qobject_cast<fw::Window*>(parentWidget()))
        origin -= window->contentOrigin();
    const Foundation::NSRect topDown = Foundation::NSMakeRect(origin.x(), origin.y(), width(), height());
    return flipped(topDown, parentHeight());
}

// Coordinates and sizes are rounded to whole pixels, a negative size becomes 0, and inside a
// window the content origin is added back.
void welcome_zLayerView::setFrame(const Foundation::NSRect& frame)
{
    const Foundation::NSRect topDown = flipped(frame, parentHeight());
    QPoint origin(int(std::lround(topDown.origin.x)), int(std::lround(topDown.origin.y)));
    if (auto* window = qobject_cast<fw::Window*>(parentWidget()))
        origin += window->contentOrigin();
    QWidget::setGeometry(QRect(origin, QSize(int(std::lround(std::max(0.0, topDown.size.width))),
                                    int(std::lround(std::max(0.0, topDown.size.height))))));
}

// QRectF is checked first; any other type goes to Foundation::fromVariant.
Foundation::NSRect welcome_zLayerView::rectFromVariant(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QRectF>()) {
        const QRectF rect = value.toRectF();
        return Foundation::NSMakeRect(rect.x(), rect.y(), rect.width(), rect.height());
    }
    return Foundation::fromVariant<Foundation::NSRect>(value);
}

void welcome_zLayerView::Open()
{
    if (!sharedZIcon()) {
        // Only the first layer to open loads the image, and later layers reuse it. The source
        // takes the image's full size, so the whole image is drawn.
        sharedZIcon() = NSImage::withName(QStringLiteral("Z_50"));
        const Foundation::NSSize size = sharedZIcon()->imageSize();
        sharedSourceRect().size = size;
    }
    // Invisible until the first animation step.
    setAlphaValue(0.0);
    fw::Canvas::Open();
}

void welcome_zLayerView::Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)areas;
    // Each paint resizes destRect to the drawing area and leaves its origin as it is.
    destRect.size = Foundation::NSMakeSize(g.Width(), g.Height());
    const QImage* image = zLayerNativeImage();
    // Nothing is drawn without an image, at zero alpha or on an empty area.
    if (!image || alpha_ <= 0 || destRect.size.width <= 0 || destRect.size.height <= 0)
        return;

    // The source rectangle is in the image's points; QPainter wants its pixels.
    const double imageScale = image->devicePixelRatio();
    const Foundation::NSRect source = sharedSourceRect();
    // Source points become image pixels: in an image with a ratio of 2, a source 40 points wide
    // covers 80 pixels.
    const QRectF sourcePixels(source.origin.x * imageScale, source.origin.y * imageScale,
                              source.size.width * imageScale, source.size.height * imageScale);
    const QRectF target = zLayerQRect(destRect);

    const double scale = devicePixelRatioF();
    // The buffer is sized in device pixels: a layer 25 wide at a ratio of 1.5 needs ceil(37.5) =
    // 38.
    QImage layer(QSize(int(std::ceil(g.Width() * scale)), int(std::ceil(g.Height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        QPainter composer(&layer);
        composer.setRenderHint(QPainter::SmoothPixmapTransform);
        composer.drawImage(target, *image, sourcePixels);
        // The colour-dodge pass brightens only the image already in the buffer, never what lies
        // behind the layer; its strength is capped at 1.
        if (overlay > 0) {
            composer.setCompositionMode(QPainter::CompositionMode_ColorDodge);
            composer.setOpacity(std::min(overlay, 1.0));
            composer.drawImage(target, *image, sourcePixels);
        }
    }
    QPainter& painter = g.painter();
    painter.save();
    painter.setOpacity(std::min(alpha_, 1.0));
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}

void welcome_zLayerView::animationUpdate(const QString& identifier, double progress, const QVariant& startValue,
                                         const QVariant& endValue, KLAnimator& animator)
{
    (void)identifier;
    (void)animator;
    // Fades in over the first fifth of the cycle and out over the last: progress 0.1 gives alpha
    // 0.5, 0.9 gives 0.5, and anything in between gives full opacity.
    if (progress < 0.2)
        setAlphaValue(progress / 0.2);
    else if (progress > 0.8)
        setAlphaValue((1 - progress) / 0.2);
    else if (alphaValue() < 1.0)
        setAlphaValue(1.0);

    const Foundation::NSRect start = rectFromVariant(startValue);
    const Foundation::NSRect end = rectFromVariant(endValue);
    Foundation::NSRect step;
    // Linear interpolation: with playZoom's start (239, 107, 25, 25) and end (330, 1, 65, 65),
    // progress 0.5 gives (284.5, 54, 45, 45).
    step.origin.x = end.origin.x * progress + start.origin.x * (1 - progress);
    step.origin.y = end.origin.y * progress + start.origin.y * (1 - progress);
    step.size.width = end.size.width * progress + start.size.width * (1 - progress);
    step.size.height = end.size.height * progress + start.size.height * (1 - progress);

    // Below 0 until progress 0.3, so there is no brightening before then; it reaches 0.7 at the
    // end of the cycle.
    overlay = progress - 0.3;
    // step is top-down; flipped turns it into a native frame, which setFrame flips back, so the
    // widget lands exactly on step.
    setFrame(flipped(step, parentHeight()));
    // The strength of the brightening changes at every step, the size not always.
    update();
}

void welcome_zLayerView::animationCompleted(const QString& identifier, KLAnimator& animator)
{
    (void)identifier;
    // Once the animation completes, the layer is snapped to the end rectangle, whatever the last
    // step's progress was.
    setFrame(flipped(rectFromVariant(animator.endValue), parentHeight()));
}

void welcome_zLayerView::playZoom(const std::vector<welcome_zLayerView*>& layers, const QVariant& start,
                                  const QVariant& end, double cycle)
{
    for (std::size_t index = 0; index < layers.size(); ++index) {
        const std::shared_ptr<KLAnimator> animator = KLAnimator::create(
            layers[index], QStringLiteral("zAnimation"), cycle, start, end, cycle * 0.33 * double(index));
        animator->repeat = -1;
        animator->timing = KLAnimator::easeOut;
    }
}

void welcome_zLayerView::stopZoom(const std::vector<welcome_zLayerView*>& layers)
{
    for (welcome_zLayerView* layer : layers)
        KLAnimator::removeAllAnimations(layer);
}
