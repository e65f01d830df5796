/*
 * Builds a one-moment note item: its day number, its offset from midnight and a title taken from
 * its type. The calendar sets X, Y, width and height, and the hit test, highlight, tooltip and
 * frame are all computed from those four.
 */
#include "tracking/items/shChartNote.h"

#include <cmath>

shChartNote::shChartNote(const QString& message, const fw::Date& moment, qint64 rowid, qint64 type,
                         const QImage& icon)
{
    startDate = moment;
    this->rowid = rowid;
    this->message = message;
    status = 1;
    // This counts whole days of the total seconds, while the offset below comes from the clock
    // fields.
    dayInTime = std::floor(moment.TotalSeconds() / 86400);
    secondsFromMidnight = moment.Second() + moment.Minute() * 60 + moment.Hour() * 3600;
    this->type = type;
    this->icon = icon;
    // An unknown type leaves the title empty.
    Title = typeName();
}

QString shChartNote::typeName() const
{
    // Only types 6 to 17 have a name; any other gives empty text.
    switch (type) {
    case 6: return QStringLiteral("macOS Changed");
    case 7: return QStringLiteral("Settings Changed");
    case 8: return QStringLiteral("Nocturo Updated");
    case 9: return QStringLiteral("Mac Changed");
    case 10: return QStringLiteral("Automated wake");
    case 11: return QStringLiteral("Notification Wake");
    case 12: return QStringLiteral("AC Charger Wake");
    case 13: return QStringLiteral("Note");
    case 14: return QStringLiteral("Thermal Emergency");
    case 15: return QStringLiteral("Bluetooth Wake");
    case 16: return QStringLiteral("Error");
    case 17: return QStringLiteral("Siri Wake");
    default: return {};
    }
}

bool shChartNote::IsEventImplemented(const QString& eventName) const
{
    for (const char* name : {"highlightPath", "isWithin", "tooltip", "frameRect"}) {
        if (eventName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return shChartTimedItem::IsEventImplemented(eventName);
}

QPainterPath shChartNote::Event_highlightPath()
{
    QPainterPath path;
    // The highlight is 2.5 narrower on each side, reaches 1.5 beyond the top and bottom, and has
    // corners of radius 4.5.
    path.addRoundedRect(X + 2.5, Y - 1.5, width - 5, height + 3, 9 / 2.0, 9 / 2.0);
    return path;
}

bool shChartNote::Event_isWithin(double x, double y)
{
    return X <= x && x <= X + width && Y <= y && y <= Y + height;
}

QString shChartNote::Event_tooltip()
{
    // The tooltip is the note's time, a dash and its title, then its message on a second line.
    return startDate.value().LongTime() + QStringLiteral(" - ") + Title + QLatin1Char('\n') + message;
}

void shChartNote::Event_frameRect(Foundation::NSRect& rect)
{
    // The frame keeps the note's origin and width but is 9 taller than its hit area.
    rect = Foundation::NSMakeRect(X, Y, width, height + 9);
}
