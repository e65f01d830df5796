/*
 * A sunken rule that turns vertical once it is taller than wide; a square one stays horizontal.
 */
#include "fw/ui/Separator.h"

namespace fw {

Separator::Separator(QWidget* parent) : QFrame(parent), Control(static_cast<QWidget&>(*this))
{
    setFrameShadow(QFrame::Sunken);
    setFrameShape(QFrame::HLine);
}

void Separator::resizeEvent(QResizeEvent* event)
{
    setFrameShape(width() >= height() ? QFrame::HLine : QFrame::VLine);
    QFrame::resizeEvent(event);
}

}
