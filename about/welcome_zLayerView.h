#pragma once
// A small layer that a KLAnimator moves along a straight line between two rectangles
// while it grows or shrinks, fades in and out and brightens: the "Z" that rises over
// the pictures of the welcome and about windows. It never starts an animation itself;
// its window makes one animator per layer, and the animator calls it at every step.
//
// Every instance draws the one image "Z_50", loaded by the first layer that opens and
// kept for the rest of the process.
//
// A Qt child widget has no alpha of its own, so the layer keeps its opacity itself and
// paints through it. Its two drawing passes (the image, then the image again in colour
// dodge at the strength of `overlay`) are composed in a buffer of the layer's own before
// that buffer is painted with the opacity, so the brightening works on the image and
// not on what lies behind the layer.
//
// The animator hands the start and end rectangles as QVariants holding a QRectF (or a
// Foundation::NSRect) in top-down coordinates of the layer's parent; anything else
// raises Foundation::TypeMismatchException. frame() is the native, bottom-up frame:
// y' = H − (y + height), H being the height of the parent (the window's content when
// the layer sits directly in a window).
#include "bridge/FoundationTypes.h"
#include "controls/animation/KLAnimatableObject.h"
#include "fw/ui/Canvas.h"

#include <QRectF>
#include <QVariant>
#include <memory>
#include <vector>

class NSImage;

class welcome_zLayerView : public fw::Canvas, public KLAnimatableObject {
    Q_OBJECT

public:
    // index: the layer's index in its window's control set.
    explicit welcome_zLayerView(QWidget* parent, int index = 0);

    int Index() const { return index_; }

    // Strength of the brightening pass, drawn only while above 0.
    double overlay = 0;
    // Where the image is drawn in the layer; each paint sets its size to the layer's.
    Foundation::NSRect destRect;

    // The image every layer draws, and the part of it that is drawn (all of it).
    static std::shared_ptr<NSImage> zIcon();
    static void setZIcon(std::shared_ptr<NSImage> icon);
    static Foundation::NSRect sourceRect();
    static void setSourceRect(const Foundation::NSRect& rect);

    // The layer's opacity: 0 transparent, 1 opaque.
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    // The frame in bottom-up coordinates of the parent; setting it places the widget.
    Foundation::NSRect frame() const;
    void setFrame(const Foundation::NSRect& frame);

    void Open() override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;

    void animationUpdate(const QString& identifier, double progress, const QVariant& startValue,
                         const QVariant& endValue, KLAnimator& animator) override;
    void animationCompleted(const QString& identifier, KLAnimator& animator) override;

    // The rectangle a QRectF or a Foundation::NSRect variant holds; anything else raises
    // Foundation::TypeMismatchException.
    static Foundation::NSRect rectFromVariant(const QVariant& value);
    // Top-down to bottom-up in a parent parentHeight high (the same formula goes back).
    static Foundation::NSRect flipped(const Foundation::NSRect& rect, double parentHeight);
    // The height of the parent the frame is measured in.
    double parentHeight() const;

    // The icon zoom: each layer grows from start to end in cycle seconds, over and over,
    // a third of a cycle after the layer before it.
    static void playZoom(const std::vector<welcome_zLayerView*>& layers, const QVariant& start,
                         const QVariant& end, double cycle);
    static void stopZoom(const std::vector<welcome_zLayerView*>& layers);

private:
    int index_ = 0;
    double alpha_ = 1.0;
};
