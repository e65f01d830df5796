#include "history/calendar/calendarViewLTR.h"

#include <QResizeEvent>

void calendarViewLTR::resizeEvent(QResizeEvent* event) { calendarViewBase::resizeEvent(event); }

void calendarViewLTR::Event_Resized() {}

void calendarViewLTR::Event_Resizing() {}

void calendarViewLTR::Event_invalidateItem(shChartTimedItem& item) { (void)item; }

void calendarViewLTR::Event_selectionChanged() {}

void calendarViewLTR::Event_Open() {}

void calendarViewLTR::Event_updateIcons() {}

void calendarViewLTR::AddMenuHandlers(fw::Window& window) { (void)window; }

void calendarViewLTR::EnableMenuItems() {}

bool calendarViewLTR::Event_KeyDown(const QString& key)
{
    (void)key;
    return false;
}

bool calendarViewLTR::_ViewZoomIn_Action() { return false; }

bool calendarViewLTR::_ViewZoomOut_Action() { return false; }

bool calendarViewLTR::_ViewZoomtoFit_Action() { return false; }
