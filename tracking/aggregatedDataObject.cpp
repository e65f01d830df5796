/*
 * Fills the period's row condition and its two parameter values.
 */
#include "tracking/aggregatedDataObject.h"

#include <cmath>

void aggregatedDataObject::setSQLSelectTimeRange(double firstSecond)
{
    // Rounds half away from zero, so 100.5 binds as 101 to both placeholders.
    const qint64 start = std::llround(firstSecond);
    SQLSelectTimeRange = QStringLiteral("( sessions.endTotalSeconds >= ? OR ( sessions.endTotalSeconds is null AND "
                                        "events.startTotalSeconds >= ? ) ) ");
    SQLSelectTimeRangeValues = {start, start};
}
