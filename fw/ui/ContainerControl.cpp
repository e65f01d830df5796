/*
 * Gives container controls the same native messages as canvas views; they paint only a focus ring,
 * and only when handlers are installed and the control has focus.
 */
#include "fw/ui/ContainerControl.h"

#include "fw/ui/CanvasView.h"

#include <QPainter>

namespace fw {

ContainerControl::ContainerControl(QWidget* parent) : QWidget(parent), Control(static_cast<QWidget&>(*this)) {}

bool ContainerControl::event(QEvent* event)
{
    return CanvasViewMessages::dispatch(*this, event) || QWidget::event(event);
}

void ContainerControl::paintEvent(QPaintEvent* event)
{
    (void)event;
    CanvasViewMessages* messages = CanvasViewMessages::installed();
    if (!messages || !hasFocus())
        return;
    QPainter painter(this);
    drawFocusRing(*this, painter, [&](QPainter& mask) { messages->drawFocusRingMask(*this, mask); });
}

}
