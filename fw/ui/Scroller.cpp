/*
 * Paints the scroll bar in two passes. The knob slot (groove and page areas) goes first, drawn by
 * the installed ScrollerMessages or else by the scroller itself. The rest of the control follows,
 * with the slot parts masked out. A process-wide record of the last preferred style is seeded by
 * the first scroller created. That record lets a style change notify the messages only when the
 * overlay/legacy preference really differs.
 */
#include "fw/ui/Scroller.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <optional>

namespace fw {

namespace {

ScrollerMessages*& scrollerMessages()
{
    static ScrollerMessages* messages = nullptr;
    return messages;
}

// The preferred style the scrollers saw last; a style change that alters it is told once.
std::optional<Scroller::Style>& lastPreferredScrollerStyle()
{
    static std::optional<Scroller::Style> style;
    return style;
}

constexpr QStyle::SubControls kKnobSlotParts =
    QStyle::SC_ScrollBarGroove | QStyle::SC_ScrollBarAddPage | QStyle::SC_ScrollBarSubPage;

}

void ScrollerMessages::install(ScrollerMessages* messages)
{
    scrollerMessages() = messages;
}

ScrollerMessages* ScrollerMessages::installed()
{
    return scrollerMessages();
}

Scroller::Scroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    // Only the first scroller seeds the record. Later ones leave it alone, so a change is measured
    // against what was last reported.
    if (!lastPreferredScrollerStyle())
        lastPreferredScrollerStyle() = preferredScrollerStyle();
}

Scroller::Style Scroller::preferredScrollerStyle()
{
    QStyle* style = QApplication::style();
    return style && style->styleHint(QStyle::SH_ScrollBar_Transient) ? Overlay : Legacy;
}

void Scroller::preferredScrollerStyleChanged()
{
    if (ScrollerMessages* messages = ScrollerMessages::installed())
        messages->preferredScrollerStyleDidChange();
}

bool Scroller::event(QEvent* event)
{
    const bool handled = QScrollBar::event(event);
    // Every scroller receives the style change. The shared record means only the first one to see
    // a new preference reports it.
    if (event->type() == QEvent::StyleChange) {
        const Style now = preferredScrollerStyle();
        if (lastPreferredScrollerStyle() != now) {
            lastPreferredScrollerStyle() = now;
            preferredScrollerStyleChanged();
        }
    }
    return handled;
}

void Scroller::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slot = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    // The slot is highlighted only while the mouse is down on a page area, not on the knob or the
    // arrows.
    const bool highlight = (option.state & QStyle::State_Sunken) &&
                           (option.activeSubControls & (QStyle::SC_ScrollBarAddPage | QStyle::SC_ScrollBarSubPage));
    if (ScrollerMessages* messages = ScrollerMessages::installed())
        messages->drawKnobSlotInRect(*this, painter, slot, highlight);
    else
        drawOpaqueKnobSlotInRect(painter, slot, highlight);
    // Without these parts, the style does not paint over what the messages drew or chose to leave
    // out.
    option.subControls &= ~kKnobSlotParts;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
}

void Scroller::drawOpaqueKnobSlotInRect(QPainter& painter, const QRect& slot, bool highlight)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = kKnobSlotParts;
    // Clearing the active page parts keeps the style from drawing the slot as pressed.
    if (!highlight)
        option.activeSubControls &= ~kKnobSlotParts;
    painter.save();
    painter.setClipRect(slot, Qt::IntersectClip);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    painter.restore();
}

}
