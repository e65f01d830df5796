/*
 * Animates the wheel with one repeating timer: each tick moves the phase on by one spoke, wrapping
 * at kSpokes, and asks for a repaint. Showing the wheel starts the timer, while hiding and closing
 * stop it; closed_ keeps a later show from restarting it. paintEvent draws the spokes around the
 * widget's centre, with alpha fading behind the phase.
 */
#include "controls/dressing/ProgressWheel.h"

#include <QPainter>
#include <QtMath>

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent), fw::Control(static_cast<QWidget&>(*this))
{
    turn_.setPeriod(kStepMs);
    turn_.setActionHandler([this](fw::Timer&) {
        // For example, after phase 11 comes phase 0.
        phase_ = (phase_ + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::Close()
{
    closed_ = true;
    turn_.setRunMode(fw::Timer::RunModes::Off);
}

void ProgressWheel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Without this check, showing the wheel again after Close would restart the timer.
    if (!closed_)
        turn_.setRunMode(fw::Timer::RunModes::Multiple);
}

void ProgressWheel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    turn_.setRunMode(fw::Timer::RunModes::Off);
}

void ProgressWheel::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor ink = palette().color(QPalette::WindowText);
    QPen pen;
    // The stroke is a tenth of the smaller side, but never thinner than 1.5; a 16-point wheel gets
    // 1.6.
    pen.setWidthF(std::max(1.5, side / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // The brightest spoke is the phase's; the ones behind it fade.
        const int behind = (phase_ - spoke + kSpokes) % kSpokes;
        // With phase 3, spoke 3 has behind 0 and alpha 1.0; spoke 4 has behind (3 − 4 + 12) % 12 =
        // 11 and gets the faintest alpha, 0.2.
        ink.setAlphaF(float(1.0 - 0.8 * behind / double(kSpokes - 1)));
        pen.setColor(ink);
        painter.setPen(pen);
        painter.save();
        painter.rotate(spoke * 360.0 / kSpokes);
        // After the rotation of 30° per spoke, each spoke runs from 22% to 45% of the smaller side
        // out from the centre.
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        painter.restore();
    }
}
