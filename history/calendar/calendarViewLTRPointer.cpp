/*
 * Tracks the one chart item under the pointer in lastMouseOver and marks its status with hover and
 * pressed bits, invalidating the item whenever those bits change so that it repaints. A move sets
 * hover and shows the item's tooltip, a press sets pressed, a drag clears or sets pressed as the
 * pointer leaves or re-enters the item, and a release selects the item if it is still pressed or
 * forgets it otherwise. MouseDown must run first: drag, release and double click all work on the
 * item it remembered.
 */
#include "history/calendar/calendarViewLTR.h"

#include "tracking/items/shChartItem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QToolTip>

namespace {

// Interaction bits of a chart item's status.
constexpr qint64 kStatusHover = 2;
// Set with |= and cleared with &= ~, so the item's other status bits stay as they are.
constexpr qint64 kStatusPressed = 4;

// A press that opens the context menu instead of starting a press.
bool isContextualPress()
{
    // Reads the application's button state at the moment of the press rather than an event's
    // button.
    return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
}

}

bool calendarViewLTR::calendarGrid_MouseDown(fw::Canvas& sender, int x, int y)
{
    // Keyboard navigation works after a click only with the focus in the grid.
    if (!sender.hasFocus())
        sender.setFocus(Qt::MouseFocusReason);
    // Replaced on every press, even by nothing; drag, release and double click act on whatever
    // this leaves.
    lastMouseOver = findTimedItemAt(x, y);
    if (!lastMouseOver) {
        // A press on empty grid clears the selection and reports the press as not taken.
        setSelectedItem(nullptr);
        return false;
    }
    // A right press remembers the item without marking it pressed, so the release finds no pressed
    // bit and forgets it.
    if (isContextualPress())
        return false;
    lastMouseOver->status |= kStatusPressed;
    invalidateItem(*lastMouseOver);
    return true;
}

void calendarViewLTR::calendarGrid_MouseMove(fw::Canvas& sender, int x, int y)
{
    if (!isEnabled())
        return;
    std::shared_ptr<shChartTimedItem> under = findTimedItemAt(x, y);
    // The same item, or nothing twice in a row, needs no repaint and no tooltip.
    if (under == lastMouseOver)
        return;
    if (lastMouseOver) {
        lastMouseOver->status &= ~kStatusHover;
        invalidateItem(*lastMouseOver);
    }
    lastMouseOver = under;
    if (!under) {
        QToolTip::hideText();
        return;
    }
    under->status |= kStatusHover;
    invalidateItem(*under);
    const QString tip = under->tooltip();
    // An empty tooltip leaves the previous one to hide by itself.
    if (!tip.isEmpty())
        QToolTip::showText(QCursor::pos(), tip, &sender);
}

void calendarViewLTR::calendarGrid_MouseDrag(fw::Canvas& sender, int x, int y)
{
    (void)sender;
    if (!lastMouseOver)
        return;
    const bool pressed = (lastMouseOver->status & kStatusPressed) != 0;
    const bool inside = lastMouseOver->isWithIn(x, y);
    // Changes only when the pointer crosses the item's edge: dragging out clears pressed so the
    // item draws released, and dragging back in sets it again.
    if (pressed == inside)
        return;
    if (inside)
        lastMouseOver->status |= kStatusPressed;
    else
        lastMouseOver->status &= ~kStatusPressed;
    invalidateItem(*lastMouseOver);
}

void calendarViewLTR::calendarGrid_MouseUp(fw::Canvas& sender, int x, int y)
{
    (void)sender;
    (void)x;
    (void)y;
    if (!lastMouseOver)
        return;
    // The pressed bit tells where the release happened, since a drag out of the item cleared it.
    const bool releasedInside = (lastMouseOver->status & kStatusPressed) != 0;
    invalidateItem(*lastMouseOver);
    if (releasedInside) {
        lastMouseOver->status &= ~kStatusPressed;
        setSelectedItem(lastMouseOver);
    } else {
        // Released outside: the pointer is no longer over the item, so hover goes too.
        lastMouseOver->status &= ~kStatusHover;
        lastMouseOver = nullptr;
    }
}

void calendarViewLTR::calendarGrid_MouseExit(fw::Canvas& sender)
{
    (void)sender;
    QToolTip::hideText();
}

void calendarViewLTR::calendarGrid_DoubleClick(fw::Canvas& sender, int x, int y)
{
    (void)sender;
    (void)x;
    (void)y;
    // Passes the item the last press or move left, which may be null.
    if (doubleClicked)
        doubleClicked(lastMouseOver);
}
