/*
 * Holds segments and an optional image for each, and lays them out left to right by width. A
 * left-button press and release over the same segment becomes press(). press applies
 * SelectionStyle to the selection and then raises PressedHandler. pressedIndex_ and pressedInside_
 * carry a click from press to release and give paintEvent its darkened look.
 */
#include "fw/ui/SegmentedButton.h"

#include "fw/Scheduler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <stdexcept>

namespace fw {

SegmentedButton::SegmentedButton(QWidget* parent) : QWidget(parent), Control(static_cast<QWidget&>(*this))
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void SegmentedButton::AddSegment(const Segment& segment)
{
    segments_.push_back(segment);
    update();
}

void SegmentedButton::SetSegment(int index, const Segment& segment)
{
    segments_.at(size_t(index)) = segment;
    update();
}

void SegmentedButton::SetImage(const QImage& image, int index)
{
    (void)segments_.at(size_t(index));
    if (images_.size() <= size_t(index))
        images_.resize(size_t(index) + 1);
    images_[size_t(index)] = image;
    update();
}

QImage SegmentedButton::ImageAt(int index) const
{
    (void)segments_.at(size_t(index));
    return size_t(index) < images_.size() ? images_[size_t(index)] : QImage();
}

void SegmentedButton::ResizeSegmentsToFit()
{
    int total = 0;
    // Negative widths count as zero: widths 40, -5 and 60 give 100.
    for (const Segment& segment : segments_)
        total += std::max(0, segment.width);
    setWidth(total);
    update();
}

std::vector<QRectF> SegmentedButton::segmentRects() const
{
    double total = 0;
    for (const Segment& segment : segments_)
        total += std::max(0, segment.width);
    // Segments shrink but never stretch. Widths summing to 200 in a 150-wide control are each
    // scaled by 0.75. In a 300-wide control they keep their own widths and the right part of the
    // frame stays empty.
    const double scale = total > width() && total > 0 ? width() / total : 1.0;
    std::vector<QRectF> rects;
    double x = 0;
    for (const Segment& segment : segments_) {
        const double w = std::max(0, segment.width) * scale;
        rects.emplace_back(x, 0, w, height());
        x += w;
    }
    return rects;
}

int SegmentedButton::segmentAtX(int x) const
{
    const std::vector<QRectF> rects = segmentRects();
    for (size_t i = 0; i < rects.size(); ++i) {
        // The half-open test gives a boundary x to the segment on its right. A zero-width segment
        // never matches, and x past the last segment gives -1.
        if (x >= rects[i].left() && x < rects[i].right())
            return int(i);
    }
    return -1;
}

void SegmentedButton::press(int index)
{
    if (index < 0 || index >= SegmentCount())
        throw std::out_of_range("SegmentedButton: no segment at this index");
    // An out-of-range index has already thrown by now. SelectNone changes no state but still
    // redraws and raises the event.
    switch (SelectionStyle) {
    case SelectOne:
        for (size_t i = 0; i < segments_.size(); ++i)
            segments_[i].selected = int(i) == index;
        break;
    case SelectAny:
        segments_[size_t(index)].selected = !segments_[size_t(index)].selected;
        break;
    default:
        break;
    }
    update();
    raiseEvent(PressedHandler, index);
}

void SegmentedButton::mousePressEvent(QMouseEvent* event)
{
    // A press with another button or on a disabled control sets no press state, so the following
    // release is ignored too.
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    pressedIndex_ = segmentAtX(int(event->position().x()));
    pressedInside_ = pressedIndex_ >= 0;
    update();
}

void SegmentedButton::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedIndex_ < 0)
        return;
    // segmentAtX only looks at x, so the rect test is what rejects a drag above or below the
    // control.
    const bool inside = rect().contains(event->position().toPoint())
                        && segmentAtX(int(event->position().x())) == pressedIndex_;
    if (inside != pressedInside_) {
        pressedInside_ = inside;
        update();
    }
}

void SegmentedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || pressedIndex_ < 0)
        return;
    const int index = pressedIndex_;
    const bool inside = rect().contains(event->position().toPoint()) && segmentAtX(int(event->position().x())) == index;
    // The press state is cleared before press() runs, so the handler finds the control already
    // drawn unpressed.
    pressedIndex_ = -1;
    pressedInside_ = false;
    update();
    if (inside)
        press(index);
}

void SegmentedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF frame = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5);
    const double radius = 5;
    QPainterPath outline;
    outline.addRoundedRect(frame, radius, radius);

    painter.fillPath(outline, pal.color(QPalette::Button));
    const std::vector<QRectF> rects = segmentRects();
    painter.save();
    painter.setClipPath(outline);
    for (size_t i = 0; i < rects.size(); ++i) {
        const bool down = int(i) == pressedIndex_ && pressedInside_;
        const bool selected = segments_[i].selected;
        const QRectF r = rects[i].intersected(frame);
        if (selected)
            painter.fillRect(r, pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Highlight));
        if (down)
            painter.fillRect(r, QColor(0, 0, 0, 40));
        // A divider is drawn only between two unselected segments; a selected fill already marks
        // its own edges.
        if (i > 0 && !selected && !segments_[i - 1].selected) {
            painter.setPen(QPen(pal.color(QPalette::Mid), 1));
            painter.drawLine(QPointF(r.left(), frame.top() + 4), QPointF(r.left(), frame.bottom() - 4));
        }
        painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 selected ? QPalette::HighlightedText : QPalette::ButtonText));
        QRectF textRect = r;
        if (const QImage image = ImageAt(int(i)); !image.isNull()) {
            // The image and the caption share the segment, centred together.
            const double side = std::max(8.0, frame.height() - 8);
            const QSizeF logical = image.deviceIndependentSize();
            // In a control 20 tall the frame is 17 high, so side is 9. An image of logical size 32
            // × 16 is then drawn 18 wide.
            const double imageWidth = logical.height() > 0 ? side * logical.width() / logical.height() : side;
            const int captionWidth = fontMetrics().horizontalAdvance(segments_[i].caption);
            const double gap = segments_[i].caption.isEmpty() ? 0 : 4;
            // The image and caption are centred as one block, but the block never starts closer
            // than 3 points to the segment's left edge.
            const double left = std::max(r.left() + 3, r.center().x() - (imageWidth + gap + captionWidth) / 2);
            painter.drawImage(QRectF(left, frame.center().y() - side / 2, imageWidth, side), image);
            textRect.setLeft(left + imageWidth + gap);
            textRect.setWidth(std::max(0.0, r.right() - textRect.left()));
        }
        // The caption is elided to 6 points less than its rectangle. It is centred when there is
        // no image and left-aligned after the image otherwise.
        const QString text = fontMetrics().elidedText(segments_[i].caption, Qt::ElideRight, int(textRect.width()) - 6);
        painter.drawText(textRect, (ImageAt(int(i)).isNull() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter)
                                       | Qt::TextSingleLine,
                         text);
    }
    painter.restore();
    // The outline is drawn last, outside the clip, so no segment fill covers it.
    painter.setPen(QPen(pal.color(QPalette::Mid), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

}
