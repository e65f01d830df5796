/*
 * Gives the base classes' default answers to events, and the guard that lets a timed item load its
 * details only once.
 */
#include "tracking/items/shChartItem.h"

bool shchartItem::IsEventImplemented(const QString& /*eventName*/) const
{
    return false;
}

void shChartTimedItem::collectInformation(nocturoDatabase& database)
{
    // The flag is set only after the handler returns, so a throwing handler leaves it false and
    // the next call retries.
    if (collectedData)
        return;
    if (handlesCollectInformation())
        Event_collectInformation(database);
    collectedData = true;
}

Foundation::NSRect shChartTimedItem::frameRect()
{
    Foundation::NSRect rect;
    Event_frameRect(rect);
    return rect;
}

bool shChartTimedItem::IsEventImplemented(const QString& eventName) const
{
    if (eventName.compare(QLatin1String("collectInformation"), Qt::CaseInsensitive) == 0)
        return handlesCollectInformation();
    return shchartItem::IsEventImplemented(eventName);
}
