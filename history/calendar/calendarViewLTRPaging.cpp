#include "history/calendar/calendarViewLTR.h"

void calendarViewLTR::pageSwitcher_Pressed(fw::SegmentedButton& sender, int segmentIndex)
{
    (void)sender;
    (void)segmentIndex;
}

void calendarViewLTR::pageAnimationCallback() {}

void calendarViewLTR::displayNoteAddedAnimation(qint64 rowid) { (void)rowid; }
