/*
 * Builds the busy plate as a fixed-size container holding a wheel and a one-line label. Qt's
 * paintEvent is routed through Event_Paint with an fw::Graphics over the widget, and the
 * container's own painting runs after that.
 */
#include "controls/dressing/asyncProgressWindow.h"

#include "bridge/AppKitFunctions.h"
#include "controls/dressing/ProgressWheel.h"
#include "fw/ui/Label.h"
#include "kit/KIVValues.h"

#include <QPaintEvent>
#include <QPainter>

asyncProgressWindow::asyncProgressWindow(QWidget* parent) : fw::ContainerControl(parent)
{
    // The plate is painted; the rest of the container lets its window show through.
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // The locks are set while the container still has its final size, so the children's locks are
    // measured against 270 × 36.
    setLocks(true, true, false, false);
    // Sized first, so the controls' locks measure from the form's size.
    QWidget::setGeometry(0, 0, 270, 36);

    wheel_ = new ProgressWheel(this);
    wheel_->QWidget::setGeometry(10, 10, 16, 16);
    wheel_->setLocks(true, true, false, false);

    label_ = new fw::Label(this);
    label_->QWidget::setGeometry(34, 10, 226, 16);
    // Unlike the wheel, the label also takes the third lock.
    label_->setLocks(true, true, true, false);
    label_->setText(QStringLiteral("Processing the recorded sleep data..."));
    label_->setWordWrap(false);
    // With no text interaction, the label does not take clicks or selections away from the
    // overlay.
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
}

void asyncProgressWindow::Event_Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)areas;
    // The colour is asked for with this overlay, at every paint, so it matches the appearance the
    // overlay currently draws in.
    const ns::Ref<ns::Color> plate = AppKit::NSColor_textBackgroundColor(this);
    g.setDrawingColor(fw::Color::fromQColor(KIV::hostColorFromNSColor(plate.get())));
    // The plate is filled as a rounded rectangle, so the corners outside the 16-point arcs stay
    // unpainted.
    g.FillRoundRect(0, 0, g.Width(), g.Height(), kCornerArc, kCornerArc);
}

void asyncProgressWindow::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        fw::Graphics g(painter, width(), height());
        fw::PaintAreas areas;
        // The region's rectangles become the paint areas, although Event_Paint fills the whole
        // plate regardless of them.
        for (const QRect& area : event->region())
            areas.push_back(area);
        Event_Paint(g, areas);
    }
    // The painter above is closed by its block before this call, because a widget cannot have two
    // active painters at once.
    fw::ContainerControl::paintEvent(event);
}
