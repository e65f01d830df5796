/*
 * Shared machinery for the arc gauges. Open measures the canvas into a clip path, a gloss path and
 * the arc geometry, reads the flat-style default and listens for style changes. Paint builds a
 * cached background image when there is none, from the subclass's paintBackground plus the inner
 * shadow and the gloss gradient. It then composes each frame in a fresh transparent image: panel
 * colour, cached background, subclass foreground, gloss or contrast outline, cleared cutout circle
 * and control label. Appearance changes, backing-scale changes and the style message drop the
 * cache, and the next paint rebuilds it.
 */
#include "controls/gauges/KLGaugeBase.h"

#include "fw/ui/SystemFonts.h"

#include "bridge/Foundation.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "controls/gauges/KLGaugeGeometry.h"
#include "controls/gauges/KLGaugeShadow.h"
#include "fw/ui/Color.h"
#include "kit/ui/KIVAppearance.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace {

ns::UserDefaults* gaugeDefaults()
{
    // Uses the bridge's standard defaults pointer when it is set, and otherwise asks for the
    // standard defaults.
    return Foundation::NSUserDefaults_standard ? Foundation::NSUserDefaults_standard
                                               : ns::UserDefaults::standardUserDefaults();
}

// A pixel image of width × height points at the scale, transparent.
QImage transparentImage(double width, double height, double scale)
{
    // Rounding up keeps partial pixels: 100.3 points at scale 2 give 201 pixels.
    QImage image(QSize(int(std::ceil(width * scale)), int(std::ceil(height * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    // A zero-sized or failed image comes back null and unfilled; every caller checks for that.
    if (image.isNull())
        return image;
    // The pixel ratio lets callers paint in points while the image holds the pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

void prepareGaugePainter(QPainter& p)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

// Transparency bytes as the framework counts them (0 opaque).
QColor gaugeTransparent(int red, int green, int blue, int transparency)
{
    return fw::RGB(red, green, blue, transparency).toQColor();
}

}

KLGaugeBase::KLGaugeBase(QWidget* parent) : fw::Canvas(parent) {}

KLGaugeBase::~KLGaugeBase() = default;

void KLGaugeBase::setUseFlatStyle(bool flat)
{
    mflatStyle = flat;
    // Every gauge listening for the message drops its background on it, including this one, so the
    // new style shows at each gauge's next paint.
    gaugeDefaults()->setBool(flat, kFlatStyleKey);
    klNotificationCenter::send(kStyleChangedMessage);
}

bool KLGaugeBase::increaseContrast()
{
    // The default is read afresh on each call. The shadow part lives in the cached background,
    // though, so it follows a change only once the cache is dropped.
    return gaugeDefaults()->boolForKey(kIncreaseContrastKey);
}

void KLGaugeBase::setControlLabel(const QString& label)
{
    mlabel = label;
    // The label is drawn on every frame, so a repaint is enough and the cache is kept.
    update();
}

void KLGaugeBase::setAngleRange(double range)
{
    mangleRange = range;
    // Only the angles change here. A background that is already cached keeps the old angles until
    // it is dropped.
    const KLGaugeGeometry::ArcAngles angles = KLGaugeGeometry::anglesForRange(range);
    leftAngle = angles.left;
    rightAngle = angles.right;
}

void KLGaugeBase::Open()
{
    // The gauge registers itself as its own canvas's delegate; Close unregisters it.
    HostCanvasDelegates::registerDelegateForCanvas(this, this);
    const double w = Width();
    const double h = Height();
    clippingPath = QPainterPath();
    clippingPath.addRoundedRect(QRectF(0, 0, w, h), 6, 6);
    glossPath = QPainterPath();
    // The gloss is inset by 1 point with a radius one smaller, so it sits just inside the face's
    // 6-point corners.
    glossPath.addRoundedRect(QRectF(1, 1, w - 2, h - 2), 5, 5);
    // The cutout starts 20 points above the bottom, and drawControlLabel writes in that strip.
    cutoutTop = h - 20;
    const KLGaugeGeometry::Arc arc = KLGaugeGeometry::arcFor(w, cutoutTop);
    radius = arc.radius;
    centerX = arc.centerX;
    cutoutRadius = arc.cutoutRadius;
    mflatStyle = gaugeDefaults()->boolForKey(kFlatStyleKey);
    klNotificationCenter::listen(this, {kStyleChangedMessage});
    // isOpen is set before the framework's Open runs through opened, so any paint from then on can
    // build the background.
    isOpen = true;
    opened();
}

void KLGaugeBase::opened()
{
    fw::Canvas::Open();
}

void KLGaugeBase::Close()
{
    isOpen = false;
    // Without a cutout path, paintFace skips the contrast outline until makeBackground builds a
    // new one.
    cutoutPath.reset();
    HostCanvasDelegates::unregisterCanvas(this);
    klNotificationCenter::stopListening(this);
    fw::Canvas::Close();
}

void KLGaugeBase::makeBackground()
{
    // Before Open the gauge has no layout to build for (hosts set values at creation).
    const double w = width();
    const double h = height();
    // Returning early leaves backgroundImage null, so the next paint tries again.
    if (!isOpen || w <= 0 || h <= 0)
        return;
    QImage image = transparentImage(w, h, devicePixelRatioF());
    if (image.isNull())
        return;
    // The arc is measured again from the current width, in case the canvas was resized after Open.
    // cutoutTop keeps the value Open gave it.
    const KLGaugeGeometry::Arc arc = KLGaugeGeometry::arcFor(w, cutoutTop);
    radius = arc.radius;
    centerX = arc.centerX;
    cutoutRadius = arc.cutoutRadius;
    {
        QPainter p(&image);
        prepareGaugePainter(p);
        paintBackground(p);
    }
    // The cutout path must exist before drawInnerShadow, which dereferences it.
    cutoutPath = KLGaugeGeometry::cutoutPath(w, h, centerX, radius, cutoutTop);
    // With raised contrast there is no shadow; paintFace draws an outline of the cutout instead.
    if (!increaseContrast())
        drawInnerShadow(image);

    glossGradient = QLinearGradient(QPointF(0, 1), QPointF(0, h - 1));
    const bool dark = isDarkAppearance();
    // Two stops at the middle make the hard edge between the lighter and darker half;
    // Qt keeps equal positions in insertion order only when set all at once.
    glossGradient.setStops({
        {0.0, dark ? gaugeTransparent(255, 255, 255, 242) : gaugeTransparent(255, 255, 255, 84)},
        {0.5, dark ? gaugeTransparent(255, 255, 255, 246) : gaugeTransparent(255, 255, 255, 252)},
        {0.5, gaugeTransparent(0, 0, 0, 248)},
        {1.0, dark ? gaugeTransparent(0, 0, 0, 252) : gaugeTransparent(0, 0, 0, 247)},
    });
    backgroundImage = image;
}

void KLGaugeBase::drawInnerShadow(QImage& image) const
{
    // Offset and blur follow the image's pixel width, so the shadow looks alike at every
    // backing scale.
    const double scale = image.devicePixelRatio();
    // A 300-pixel image at scale 2 gives a step of 2 points: a 2-point offset and a 6-point blur.
    // A 150-pixel image at scale 1 gives the same values.
    const double step = image.width() / 75.0 / scale;
    QPainter p(&image);
    prepareGaugePainter(p);
    const QRectF area(0, 0, image.width() / scale, image.height() / scale);
    KLGaugeShadow::drawShadow(p, *cutoutPath, gaugeTransparent(0, 0, 0, 72), QPointF(0, step), 3 * step, area);
    // Filling the cutout black over the shadow leaves visible only the part of the shadow that
    // falls outside the path.
    p.fillPath(*cutoutPath, Qt::black);
}

void KLGaugeBase::Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)areas;
    // This is where the background is built lazily, after a drop or at the first paint.
    if (backgroundImage.isNull())
        makeBackground();
    // The face is put together in an image of its own, so that clearing the cutout makes
    // it transparent and the panel under the gauge shows through.
    QImage face = transparentImage(g.Width(), g.Height(), devicePixelRatioF());
    if (face.isNull())
        return;
    {
        QPainter p(&face);
        prepareGaugePainter(p);
        paintFace(p);
    }
    g.DrawPicture(face, 0, 0);
}

void KLGaugeBase::paintFace(QPainter& p)
{
    const double w = width();
    const double h = height();
    p.save();
    p.setClipPath(clippingPath);
    // The panel colour and the cached background are clipped to the rounded rectangle, so the
    // corners outside it stay transparent.
    p.fillRect(QRectF(0, 0, w, h), systemColor(QStringLiteral("alternatingContentBackgroundColor")));
    if (!backgroundImage.isNull())
        p.drawImage(QRectF(0, 0, w, h), backgroundImage, QRectF(backgroundImage.rect()));
    p.restore();

    p.save();
    paintForeground(p);
    p.restore();

    // Under raised contrast the gloss is replaced by a 1-point separator outline of the cutout.
    // Source composition makes the outline replace the pixels beneath it instead of blending with
    // them.
    if (increaseContrast()) {
        if (cutoutPath) {
            p.save();
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setPen(QPen(systemColor(QStringLiteral("separatorColor")), 1));
            p.setBrush(Qt::NoBrush);
            p.drawPath(*cutoutPath);
            p.restore();
        }
    } else {
        p.save();
        p.setClipPath(glossPath);
        p.fillPath(glossPath, glossGradient);
        p.restore();
    }

    p.save();
    // Clear erases the circle whose top is at cutoutTop and whose centre is (centerX, cutoutTop +
    // radius), foreground included. The label comes after, so it is not erased.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(centerX - radius, cutoutTop, 2 * radius, 2 * radius));
    p.restore();

    drawControlLabel(p);
}

void KLGaugeBase::drawControlLabel(QPainter& p) const
{
    if (mlabel.isEmpty())
        return;
    const QFont font = systemFont();
    const QFontMetricsF metrics(font, p.device());
    p.save();
    p.setFont(font);
    p.setPen(systemColor(QStringLiteral("textColor")));
    // The label is centred horizontally, with its baseline one descent above the bottom, so
    // descenders end at the edge.
    const double x = (width() - metrics.horizontalAdvance(mlabel)) / 2;
    p.drawText(QPointF(x, height() - (metrics.height() - metrics.ascent())), mlabel);
    p.restore();
}

void KLGaugeBase::dropBackground()
{
    backgroundImage = QImage();
    update();
}

void KLGaugeBase::pointFromCenter(double centerX, double centerY, double distance, double angle, double& x,
                                  double& y)
{
    const QPointF point = KLGaugeGeometry::pointFromCenter(centerX, centerY, distance, angle);
    x = point.x();
    y = point.y();
}

bool KLGaugeBase::isDarkAppearance() const
{
    return KIV::isDark(*this);
}

QColor KLGaugeBase::systemColor(const QString& name) const
{
    const bool dark = isDarkAppearance();
    // Two names map to the palette and the others to fixed greys that depend on the appearance;
    // any other name falls back to the text colour.
    if (name == u"textColor")
        return palette().color(QPalette::Active, QPalette::Text);
    if (name == u"alternatingContentBackgroundColor")
        return palette().color(QPalette::Active, QPalette::Base);
    if (name == u"secondaryLabelColor")
        return dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
    if (name == u"tertiaryLabelColor")
        return dark ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 66);
    if (name == u"separatorColor") {
        // With raised contrast the desktop's separators are drawn much stronger.
        const int alpha = increaseContrast() ? 128 : 26;
        return dark ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha);
    }
    return palette().color(QPalette::Active, QPalette::Text);
}

QFont KLGaugeBase::systemFont()
{
    return QGuiApplication::font();
}

QFont KLGaugeBase::smallSystemFont()
{
    return fw::smallSystemFont();
}

// The gesture hooks ignore the event, so the gauge does not react to rotate or magnify gestures.
void KLGaugeBase::gesture_rotate(QWidget* view, QNativeGestureEvent* event)
{
    (void)view;
    (void)event;
}

void KLGaugeBase::gesture_magnify(QWidget* view, QNativeGestureEvent* event)
{
    (void)view;
    (void)event;
}

void KLGaugeBase::gesture_smartMagnify(QWidget* view, QNativeGestureEvent* event)
{
    (void)view;
    (void)event;
}

bool KLGaugeBase::drawFocusRingMask(QWidget* view, QPainter& context)
{
    (void)view;
    (void)context;
    // Returning false lets the canvas keep its usual focus ring and bounds clipping.
    return false;
}

bool KLGaugeBase::disableBoundsClipping(QWidget* view)
{
    (void)view;
    return false;
}

void KLGaugeBase::viewDidChangeEffectiveAppearance(QWidget* view)
{
    (void)view;
    // A new appearance changes the gradients, greys and gloss stops baked into the cache, so the
    // cache is rebuilt.
    dropBackground();
}

void KLGaugeBase::viewDidChangeBackingProperties(QWidget* view)
{
    (void)view;
    // A new backing scale changes the cached image's pixel size and the shadow's step.
    dropBackground();
}

void KLGaugeBase::notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2)
{
    (void)value1;
    (void)value2;
    // Only the style message is handled; other names are ignored.
    if (name == kStyleChangedMessage)
        dropBackground();
}
