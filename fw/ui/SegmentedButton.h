#pragma once
// A framework segmented button: a row of segments in one rounded frame, each with a
// caption, a width in points and a selected state. A click on a segment raises
// PressedHandler with the segment's index; with the selection style SelectOne (0) the
// pressed segment becomes the only selected one, with SelectAny (1) it toggles, and with
// SelectNone (2) nothing stays selected. The control does not size itself to its
// segments until ResizeSegmentsToFit is called.
#include "fw/ui/Control.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace fw {

class SegmentedButton : public QWidget, public Control {
    Q_OBJECT

public:
    enum SelectionStyles { SelectOne = 0, SelectAny = 1, SelectNone = 2 };

    struct Segment {
        QString caption;
        int width = 0;
        bool selected = false;
    };

    explicit SegmentedButton(QWidget* parent);
    using QWidget::setGeometry;

    int SegmentCount() const { return int(segments_.size()); }
    // Index out of range throws std::out_of_range.
    const Segment& SegmentAt(int index) const { return segments_.at(size_t(index)); }
    void AddSegment(const Segment& segment);
    // Replaces one segment (caption, width, selected) and redraws.
    void SetSegment(int index, const Segment& segment);
    // The image drawn before the segment's caption, scaled to the segment's height; a
    // null image shows none. Index out of range throws std::out_of_range.
    void SetImage(const QImage& image, int index);
    QImage ImageAt(int index) const;

    // The control takes the summed width of its segments; each segment keeps its width.
    void ResizeSegmentsToFit();

    int SelectionStyle = SelectOne;
    // A value of the platform control; kept, not drawn differently.
    int ButtonStyle = 0;

    // The index of the segment the user pressed, after the selection has followed it.
    std::function<void(int)> PressedHandler;

    // The segment under x (control coordinates), or -1.
    int segmentAtX(int x) const;
    // Presses a segment as a click does.
    void press(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Segment rectangles, scaled down evenly when the control is narrower than they are.
    std::vector<QRectF> segmentRects() const;

    std::vector<Segment> segments_;
    // By segment index; shorter than segments_ when the last segments have none.
    std::vector<QImage> images_;
    int pressedIndex_ = -1;
    bool pressedInside_ = false;
};

}
