#include "history/calendar/calendarViewLTR.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/Keys.h"
#include "fw/ui/Window.h"
#include "kit/KIVSystem.h"
#include "kit/ui/MainMenuBar.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr char16_t kEventsKeyHome = 1;
constexpr char16_t kEventsKeyEnd = 4;
constexpr char16_t kEventsKeyUp = 30;
constexpr char16_t kEventsKeyDown = 31;

constexpr double kEventsMaximumChartScale = 16;

ns::UserDefaults& eventsUserDefaults()
{
    return Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                               : *ns::UserDefaults::standardUserDefaults();
}

// The area an item repaints reaches 10 points past it on every side, so that the
// selection outline drawn around it goes too.
QRect eventsGrownItemArea(double x, double y, double width, double height)
{
    return {int(x - 10), int(y - 10), int(width + 20), int(height + 20)};
}

}

void calendarViewLTR::resizeEvent(QResizeEvent* event)
{
    calendarViewBase::resizeEvent(event);
    // Qt does not tell a live resize from its end, so every change of size is a
    // finished one; Event_Resizing lays out the same way.
    if (eventsOpened_ && event->size() != event->oldSize())
        Event_Resized();
}

void calendarViewLTR::Event_Resized() { updateLayout(); }

void calendarViewLTR::Event_Resizing() { updateLayout(); }

void calendarViewLTR::Event_invalidateItem(shChartTimedItem& item)
{
    // A selection made while the controls are not yet created has nothing to repaint.
    fw::Canvas* grid = calendarGrid();
    if (!grid)
        return;
    if (auto* group = dynamic_cast<shChartGroup*>(&item)) {
        for (const shChartGroupRect& rect : group->rects)
            grid->update(eventsGrownItemArea(rect.X, rect.Y, rect.width, rect.height));
    } else if (auto* note = dynamic_cast<shChartNote*>(&item)) {
        const Foundation::NSRect frame = note->frameRect();
        grid->update(eventsGrownItemArea(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height));
    }
}

void calendarViewLTR::Event_selectionChanged()
{
    if (selectionChanged)
        selectionChanged();
    // The items' areas are already marked for repainting and Qt paints them in its next
    // pass: there is no layer to push, and repainting the whole grid here would undo the
    // point of marking only the items.
}

void calendarViewLTR::Event_Open()
{
    updateHeaderColumn();
    // The base's Open has just read ignoreAutomatedWakes, ignoreNotificationWakes,
    // ignoreNocturoUpdates and showBatteryAsmAh from the same defaults; the two
    // preferences of this view are read only here. Nothing is written back.
    const ns::UserDefaults& defaults = eventsUserDefaults();
    misRolling = defaults.boolForKey(QStringLiteral("nocturo.calendarView.isRollingView"));
    mshow14Days = defaults.boolForKey(QStringLiteral("nocturo.calendarView.show14Days"));
    eventsOpened_ = true;
}

void calendarViewLTR::Event_updateIcons()
{
    // The icons are marked for rendering either way; a grid made later paints them.
    if (fw::Canvas* grid = calendarGrid())
        grid->update();
}

void calendarViewLTR::AddMenuHandlers(fw::Window& window)
{
    // The window may outlive the calendar: a command that arrives after the calendar has
    // gone is not handled.
    const QPointer<calendarViewLTR> view(this);
    window.AddMenuHandler(QStringLiteral("ViewZoomIn"), [view] { return view && view->_ViewZoomIn_Action(); });
    window.AddMenuHandler(QStringLiteral("ViewZoomOut"), [view] { return view && view->_ViewZoomOut_Action(); });
    window.AddMenuHandler(QStringLiteral("ViewZoomtoFit"),
                          [view] { return view && view->_ViewZoomtoFit_Action(); });
}

void calendarViewLTR::EnableMenuItems()
{
    ViewZoomtoFit()->setEnabled(chartScale != 1);
    ViewZoomOut()->setEnabled(chartScale > 1);
    ViewZoomIn()->setEnabled(chartScale < kEventsMaximumChartScale);
}

void calendarViewLTR::keyPressEvent(QKeyEvent* event)
{
    if (Event_KeyDown(fw::keyText(*event)))
        event->accept();
    else
        calendarViewBase::keyPressEvent(event);
}

bool calendarViewLTR::Event_KeyDown(const QString& key)
{
    if (key.isEmpty())
        return false;
    const char16_t code = key.at(0).unicode();

    // A step selects by rowid only: it neither scrolls nor pages, so an item in the
    // hidden half or outside a zoomed grid's visible part is selected out of view.
    const auto select = [this](const std::shared_ptr<shChartTimedItem>& item) { setSelectedItem(item); };

    if (code == kEventsKeyHome || code == kEventsKeyEnd) {
        if (auto item = findTimedItemViaRowID(code == kEventsKeyHome ? rowIDMaximum : rowIDMinimum))
            select(item);
        return true;
    }
    if (code != kEventsKeyUp && code != kEventsKeyDown)
        return false;

    const std::shared_ptr<shChartTimedItem> current = selectedItem();
    if (!current)
        return false;

    // The grid runs oldest to newest downwards unless the newest day is on top.
    const bool towardsOlder = (code == kEventsKeyUp) != verticalOrderNewestFirst();
    // The key arrives as text alone, so Shift comes from the keyboard's present state.
    const bool sleepsOnly = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    const auto accepted = [sleepsOnly](const std::shared_ptr<shChartTimedItem>& item) {
        return item && (!sleepsOnly || dynamic_cast<shChartScreenEvent*>(item.get()));
    };

    if (towardsOlder) {
        for (qint64 r = current->rowid - 1; r >= rowIDMinimum; --r) {
            auto item = findTimedItemViaRowID(r);
            if (accepted(item)) {
                select(item);
                break;
            }
        }
    } else {
        const qint64 first = current->rowid + 1;
        for (qint64 r = first; r <= rowIDMaximum; ++r) {
            auto item = findTimedItemViaRowID(r);
            if (accepted(item)) {
                if (!sleepsOnly)
                    KIV::log(QStringLiteral("calendarViewLTR.KeyDown rowID: %1 newitem: %2 l: %3")
                                 .arg(first)
                                 .arg(item->rowid)
                                 .arg(r));
                select(item);
                break;
            }
        }
    }
    return true;
}

bool calendarViewLTR::_ViewZoomIn_Action()
{
    zoomChart(2 * chartScale);
    return true;
}

bool calendarViewLTR::_ViewZoomOut_Action()
{
    zoomChart(std::max(1.0, chartScale / 2));
    return true;
}

bool calendarViewLTR::_ViewZoomtoFit_Action()
{
    zoomChart(1);
    return true;
}
