#include "history/calendar/calendarViewLTR.h"

#include "fw/ui/Graphics.h"

void calendarViewLTR::headerColumn_Paint(fw::Canvas& sender, fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)sender;
    (void)g;
    (void)areas;
}

void calendarViewLTR::updateHeaderColumn() {}
