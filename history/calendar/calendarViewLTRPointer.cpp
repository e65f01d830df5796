#include "history/calendar/calendarViewLTR.h"

bool calendarViewLTR::calendarGrid_MouseDown(fw::Canvas& sender, int x, int y)
{
    (void)sender;
    (void)x;
    (void)y;
    return false;
}

void calendarViewLTR::calendarGrid_MouseMove(fw::Canvas& sender, int x, int y)
{
    (void)sender;
    (void)x;
    (void)y;
}

void calendarViewLTR::calendarGrid_MouseDrag(fw::Canvas& sender, int x, int y)
{
    (void)sender;
    (void)x;
    (void)y;
}

void calendarViewLTR::calendarGrid_MouseUp(fw::Canvas& sender, int x, int y)
{
    (void)sender;
    (void)x;
    (void)y;
}

void calendarViewLTR::calendarGrid_MouseExit(fw::Canvas& sender) { (void)sender; }

void calendarViewLTR::calendarGrid_DoubleClick(fw::Canvas& sender, int x, int y)
{
    (void)sender;
    (void)x;
    (void)y;
}
