#pragma once
// The base of the program's arc gauges: a canvas whose face is a rounded rectangle with
// its bottom bitten out by a large circle (the cutout, transparent so the panel shows
// through), a cached background (the subclass's static scale under a soft inner shadow),
// a gloss over the live foreground (a thin outline instead when Increase Contrast is on)
// and a caption under the arc. Subclasses draw in paintBackground, which is cached, and
// paintForeground, which runs at every paint.
//
// The cache is rebuilt only when the view's appearance or backing scale changes, the
// program-wide flat style changes ("KLGaugeBase.styleHaschanged"), or a subclass asks.
// The gauge is laid out for the size it has at Open. Main thread only.
#include "bridge/messaging/klNotificationListener.h"
#include "controls/gauges/onScreenLabel.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "fw/ui/Canvas.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QString>
#include <optional>

class QPainter;

class KLGaugeBase : public fw::Canvas, public HostCanvasDelegate, public klNotificationListener {
public:
    // The user default of the flat style, read by every gauge at Open.
    static inline const QString kFlatStyleKey = QStringLiteral("KLGaugeBase.mFlatStyle");
    // Posted to every open gauge when the flat style changes.
    static inline const QString kStyleChangedMessage = QStringLiteral("KLGaugeBase.styleHaschanged");
    // The desktop tells no program about raised contrast, so the program keeps the
    // accessibility choice as this user default (false when absent). Asked at every
    // paint and background build; changing it repaints nothing by itself.
    static inline const QString kIncreaseContrastKey = QStringLiteral("accessibilityDisplayShouldIncreaseContrast");

    explicit KLGaugeBase(QWidget* parent);
    ~KLGaugeBase() override;

    // The flat-style preference, one for all gauges. Setting it stores the user default
    // and tells every open gauge to rebuild its background.
    static bool useFlatStyle() { return mflatStyle; }
    static void setUseFlatStyle(bool flat);
    static bool increaseContrast();

    // The caption under the arc. Setting it repaints without rebuilding the background.
    QString controlLabel() const { return mlabel; }
    void setControlLabel(const QString& label);
    // The arc's extent in degrees, symmetric about straight up; set it in the Open event,
    // before the first paint (nothing is redrawn).
    double angleRange() const { return mangleRange; }
    void setAngleRange(double range);

    // The y of the top of the cutout circle: Height - 20 at Open; the host may move it in
    // the Open event. Taken at each background build.
    double cutoutTop = 0;
    onScreenLabel labelMaxValue;
    onScreenLabel labelMinValue;

    void Open() override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;
    void Close() override;

    void gesture_rotate(QWidget* view, QNativeGestureEvent* event) override;
    void gesture_magnify(QWidget* view, QNativeGestureEvent* event) override;
    void gesture_smartMagnify(QWidget* view, QNativeGestureEvent* event) override;
    bool drawFocusRingMask(QWidget* view, QPainter& context) override;
    bool disableBoundsClipping(QWidget* view) override;
    void viewDidChangeEffectiveAppearance(QWidget* view) override;
    void viewDidChangeBackingProperties(QWidget* view) override;
    void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) override;

protected:
    // Raised at the end of Open, after the set-up: a subclass does its own set-up and
    // passes it on; the base raises OpenHandler, where the host configures the gauge.
    virtual void opened();
    // Into the background image, in points, after radius, centerX and cutoutRadius are set.
    virtual void paintBackground(QPainter& g) { (void)g; }
    // At every paint, over the background and under the gloss, cutout and caption.
    virtual void paintForeground(QPainter& g) { (void)g; }
    // Rebuilds the background image now (nothing before Open or while the gauge has no area).
    virtual void makeBackground();
    // Drops the background image and repaints; the next paint rebuilds it.
    void dropBackground();

    static void pointFromCenter(double centerX, double centerY, double distance, double angle, double& x,
                                double& y);

    bool isDarkAppearance() const;
    // The desktop colours the gauges draw with, for the appearance the gauge draws in:
    // "textColor", "secondaryLabelColor", "tertiaryLabelColor", "separatorColor" and
    // "alternatingContentBackgroundColor" (the first of the alternating backgrounds).
    QColor systemColor(const QString& name) const;
    // The system font, and its small form for the scale labels ("SmallSystem").
    static QFont systemFont();
    static QFont smallSystemFont();

    QImage backgroundImage;
    QLinearGradient glossGradient;
    QPainterPath glossPath;
    static inline bool mflatStyle = false;
    double leftAngle = -115;
    double rightAngle = -65;
    int mtickMarkCount = 0;
    double radius = 0;
    double centerX = 0;
    double cutoutRadius = 0;

private:
    void paintFace(QPainter& p);
    void drawInnerShadow(QImage& image) const;
    void drawControlLabel(QPainter& p) const;

    QPainterPath clippingPath;
    QString mlabel;
    double mangleRange = 50;
    std::optional<QPainterPath> cutoutPath;
    bool isOpen = false;
};
