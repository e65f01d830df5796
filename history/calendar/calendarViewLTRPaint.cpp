#include "history/calendar/calendarViewLTR.h"

#include "fw/ui/Graphics.h"

void calendarViewLTR::calendarGrid_Open(fw::Canvas& sender) { (void)sender; }

void calendarViewLTR::calendarGrid_Paint(fw::Canvas& sender, fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)sender;
    (void)g;
    (void)areas;
}
