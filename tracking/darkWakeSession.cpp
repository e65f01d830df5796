/*
 * Stores one dark-wake stretch in the history as two rows: an event row written through the
 * tracker, then a `sessions` row added straight to its database. `options` and `logLocator` supply
 * two of the values these rows carry. `store` keeps a flag on the object, so a session writes its
 * rows at most once.
 */
#include "tracking/darkWakeSession.h"

#include "fw/Text.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVSystem.h"
#include "tracking/sleepTrackerDatabase.h"

darkWakeSession::darkWakeSession(sleepTrackerDatabase& tracker, darkWakeStretch stretch)
    : tracker_(tracker), stretch_(std::move(stretch))
{
}

qint64 darkWakeSession::options() const
{
    // The only end reason that sets an option bit; any other reason, including an empty one, gives
    // 0.
    if (fw::eq(stretch_.endReason, QStringLiteral("Dark Wake Thermal Emergency")))
        return qint64(KIV::setBit(0, sleepTrackerDatabase::kOptionThermalEmergency, true));
    return 0;
}

QString darkWakeSession::logLocator() const
{
    return stretch_.sleepSessionUUID + QLatin1Char('\t') + QString::number(stretch_.startLinePosition) +
           QLatin1Char('\t') + QString::number(stretch_.endLinePosition);
}

bool darkWakeSession::store()
{
    // The flag is set before either write, so a store that failed is not tried again on a later
    // call.
    if (stored_)
        return true;
    stored_ = true;

    QString error;
    // A missing start date is written as a default `fw::Date()`. The result is held until the end
    // so that the sessions row is still attempted after a failed event row.
    const bool eventWritten = tracker_.writeEvent(stretch_.startDateTime.value_or(fw::Date()), sleepTrackerDatabase::kTypeDarkWake,
                        stretch_.startReason, error, stretch_.UUID, options());

    fw::DatabaseRow row;
    row.setColumn(QStringLiteral("UUID"), stretch_.UUID);
    row.setColumn(QStringLiteral("log"), logLocator());
    row.setColumn(QStringLiteral("batteryBefore"), stretch_.batteryChargeStart);
    if (stretch_.endDateTime) {
        row.setColumn(QStringLiteral("endTotalSeconds"), qint64(stretch_.endDateTime->TotalSeconds()));
        row.setColumn(QStringLiteral("endGMTOffset"), stretch_.endDateTime->GMTOffset());
    }
    row.setColumn(QStringLiteral("batteryAfter"), stretch_.batteryChargeAfter);
    row.setColumn(QStringLiteral("powerSourceBefore"), stretch_.powerSource);
    try {
        // The row is keyed by the stretch's own UUID, which is also the event row's session UUID,
        // so that the two can be joined.
        tracker_.database()->AddRow(QStringLiteral("sessions"), row);
    } catch (const fw::DatabaseException& e) {
        KIV::log(QStringLiteral("darkWakeSession.Destructor darkWake data, not written to datebase: ")
                 + sleepTrackerDatabase::errorText(e));
        return false;
    }
    return eventWritten;
}
