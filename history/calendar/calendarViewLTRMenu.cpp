#include "history/calendar/calendarViewLTR.h"

bool calendarViewLTR::calendarGrid_ConstructContextualMenu(fw::Canvas& sender, QMenu& base, int x, int y)
{
    (void)sender;
    (void)base;
    (void)x;
    (void)y;
    return false;
}

bool calendarViewLTR::calendarGrid_ContextualMenuAction(fw::Canvas& sender, QAction& hitItem)
{
    (void)sender;
    (void)hitItem;
    return false;
}
