#include "diagnostics/NocturoCrashDetector.h"

#include "fw/Date.h"
#include "tracking/sleepTrackerDatabase.h"

void NocturoCrashDetector::handleCrashDetected(const QString& reference, bool macRestarted)
{
    sleepTrackerDatabase* tracker = tracker_ ? tracker_() : nullptr;
    if (!tracker)
        return;
    QString cause = reference.isEmpty() ? QStringLiteral("Sitting Idle") : reference;
    if (macRestarted)
        cause += QStringLiteral(". Mac has been restared");
    // A history that cannot take the row loses only this event; the notice still goes.
    QString ignored;
    tracker->writeEvent(fw::Date(), kCrashEventType, kEventOpening + cause + u'.', ignored);
}
