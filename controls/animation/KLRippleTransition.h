#pragma once
// The ripple transition drawn by us: a ring centred on a point that widens outward with
// the time input. Inside the ring the picture is refracted along the ring's slope and
// shaded from a shading image (looked up by the slope's direction, as a light map);
// within the ring's radius the target image shows, beyond it the source. Its inputs are
// those of the system filter it stands for: centre (y upwards, from the bottom edge),
// time, width (pixels) and scale (the refraction's strength).
#include <QImage>
#include <QPointF>
#include <QWidget>

struct KLRippleTransition {
    QImage source;
    QImage target;
    QImage shadingImage;
    QPointF inputCenter;  // in the image's points, y from the bottom edge upwards
    double inputTime = 0;
    double inputWidth = 100;
    double inputScale = 50;

    // The ring's radius at the current time: time × the image's diagonal.
    double radius() const;
    // One frame, the size of the source.
    QImage render() const;
};

// Draws a ripple transition over the view it covers, in place of the view's own content,
// while it is attached; attach and detach are the view's content filter being set and
// removed.
class KLRippleOverlay : public QWidget {
public:
    // Attaches a new overlay to the view, covering it, on top of its children.
    static KLRippleOverlay* attach(QWidget& view, KLRippleTransition filter);
    // Removes every overlay of the view.
    static void detach(QWidget& view);
    static KLRippleOverlay* of(const QWidget& view);

    const KLRippleTransition& filter() const { return filter_; }
    void setTime(double time);
    void setWidth(double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KLRippleOverlay(QWidget& view, KLRippleTransition filter);
    KLRippleTransition filter_;
};
