/*
 * Turns Qt widget events into the canvas's framework events. Positions are floored to whole
 * points. tracked_ holds the button whose press MouseDown took: it routes moves to MouseDrag and
 * its release to MouseUp, and it keeps other presses and the mouse's context menu out. buttonDown_
 * and doubleClicked_ together make a double click raise one press, then DoubleClick after the last
 * button is released. Painting hands Paint the exposed rectangles or the whole view, then draws
 * the focus ring when handlers are installed.
 */
#include "fw/ui/Canvas.h"

#include "fw/ui/CanvasView.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/Keys.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace fw {

namespace {

// A whole point is the one the pointer lies in.
QPoint wholePoint(const QPointF& position)
{
    // Flooring, not truncation: (-0.5, 2.7) gives (-1, 2), where int() would give (0, 2).
    return QPoint(int(std::floor(position.x())), int(std::floor(position.y())));
}

constexpr int kWheelStep = 120;  // eighths of a degree per notch

}

Canvas::Canvas(QWidget* parent) : QWidget(parent), Control(static_cast<QWidget&>(*this))
{
    setMouseTracking(true);
}

bool Canvas::event(QEvent* event)
{
    // The handlers see the event first; only what they use up is kept from QWidget.
    return CanvasViewMessages::dispatch(*this, event) || QWidget::event(event);
}

void Canvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    CanvasViewMessages* messages = CanvasViewMessages::installed();
    PaintAreas areas;
    // Without handlers the exposed region is kept as the clip, and Paint gets its rectangles.
    if (messages && !messages->wantsDefaultClipping(*this)) {
        painter.setClipping(false);
        areas.push_back(rect());
    } else {
        for (const QRect& area : event->region())
            areas.push_back(area);
    }
    {
        // The scope closes Graphics before the ring is drawn with the same painter.
        Graphics g(painter, width(), height(), palette().window());
        Paint(g, areas);
    }
    if (messages && drawsFocusRing_ && hasFocus())
        drawFocusRing(*this, painter, [&](QPainter& mask) { messages->drawFocusRingMask(*this, mask); });
}

void Canvas::press(QMouseEvent* event)
{
    event->accept();
    // A second button pressed during a tracked press is accepted but raises nothing.
    if (tracked_ != Qt::NoButton)
        return;
    const QPoint at = wholePoint(event->position());
    if (MouseDown(at.x(), at.y()))
        tracked_ = event->button();
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    // A plain press starts afresh, so a double click left unfinished does not fire later.
    doubleClicked_ = false;
    buttonDown_ = true;
    press(event);
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Depending on the Qt version the second press of a double click arrives as a press
    // followed by the double click, or as the double click alone.
    doubleClicked_ = true;
    // When Qt already sent the press for this click, buttonDown_ is set and MouseDown is not
    // raised twice.
    if (!buttonDown_) {
        buttonDown_ = true;
        press(event);
    }
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint at = wholePoint(event->position());
    if (tracked_ != Qt::NoButton)
        MouseDrag(at.x(), at.y());
    else if (event->buttons() == Qt::NoButton)
        MouseMove(at.x(), at.y());
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->buttons() == Qt::NoButton)
        buttonDown_ = false;
    const QPoint at = wholePoint(event->position());
    // Only the release of the tracked button ends tracking; other buttons' releases are ignored.
    if (tracked_ != Qt::NoButton && event->button() == tracked_) {
        tracked_ = Qt::NoButton;
        MouseUp(at.x(), at.y());
    }
    // DoubleClick waits until every button is up, after MouseUp.
    if (doubleClicked_ && event->buttons() == Qt::NoButton) {
        doubleClicked_ = false;
        DoubleClick(at.x(), at.y());
    }
}

void Canvas::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    MouseEnter();
}

void Canvas::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    MouseExit();
}

void Canvas::wheelEvent(QWheelEvent* event)
{
    // Fine-grained wheels send fractions of a step; they add up to whole steps.
    wheelRemainder_ -= event->angleDelta();
    const QPoint steps(wheelRemainder_.x() / kWheelStep, wheelRemainder_.y() / kWheelStep);
    wheelRemainder_ -= steps * kWheelStep;
    // Fractions still building up are accepted so they do not scroll the parent meanwhile.
    if (steps.isNull()) {
        event->accept();
        return;
    }
    const QPoint at = wholePoint(event->position());
    if (MouseWheel(at.x(), at.y(), steps.x(), steps.y()))
        event->accept();
    else
        event->ignore();
}

void Canvas::keyPressEvent(QKeyEvent* event)
{
    if (KeyDown(keyText(*event)))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void Canvas::contextMenuEvent(QContextMenuEvent* event)
{
    // A press that MouseDown took keeps its button to itself.
    if (event->reason() == QContextMenuEvent::Mouse && tracked_ != Qt::NoButton) {
        event->accept();
        return;
    }
    QMenu menu;
    // A menu the handler approved but left empty is not shown.
    if (!ConstructContextualMenu(menu, event->pos().x(), event->pos().y()) || menu.isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    if (QAction* hit = DialogHost::popUpMenu(menu, event->globalPos()))
        ContextualMenuAction(*hit);
}

}
