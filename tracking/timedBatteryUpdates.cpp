// The sleep tracker's timed battery updates: after a wake whose battery readings were
// not yet valid, the session's stored "after" values are read again and corrected.
#include "bridge/messaging/klNotificationCenter.h"
#include "kit/KIVSystem.h"
#include "tracking/batteryUpdateTimer.h"
#include "tracking/powerSourceReadings.h"
#include "tracking/sessionTracker.h"
#include "tracking/sleepTracker.h"

namespace {

// Placed in `percent` before the reading, because the reading's return value is not checked; a
// value still equal to it afterwards counts as no reading.
constexpr double kUnreadCharge = -1000;
constexpr int kWaitForAnalysisMilliseconds = 1000;
const QString kContext = QStringLiteral("sleepTracker.timedBatteryUpdatePerform");

// Whole values print without decimals, so 87.0 gives "87", while others keep their fraction in the
// detailed log.
QString number(double value)
{
    return QString::number(value, 'f', value == qint64(value) ? 0 : -1);
}

}

// Makes a single-shot timer that fires after `delaySeconds`; 2.5 becomes 2500 ms, and any part
// below a millisecond is truncated.
void sleepTracker::timedBatteryUpdatesAdd(const QString& UUID, double delaySeconds)
{
    auto timer = std::make_shared<batteryUpdateTimer>();
    timer->setPeriod(int(delaySeconds * 1000));
    timer->recordUUID = UUID;
    timer->setRunMode(fw::Timer::RunModes::Single);
    // The handler holds only a weak pointer, so a timer that fires after the tracker has gone does
    // nothing. If the tracker is not owned by a `std::shared_ptr`, the pointer is empty and the
    // timer never acts.
    const std::weak_ptr<sleepTracker> weak = weak_from_this();
    timer->setActionHandler([weak](fw::Timer& fired) {
        if (const std::shared_ptr<sleepTracker> tracker = weak.lock())
            tracker->timedBatteryUpdatePerform(static_cast<batteryUpdateTimer&>(fired));
    });
    // This vector is the timer's only owner; it stays alive until `timedBatteryUpdatePerform` or
    // `timedBatteryUpdatesRemoveAll` erases it.
    batteryUpdaters_.push_back(std::move(timer));
}

void sleepTracker::timedBatteryUpdatePerform(batteryUpdateTimer& timer)
{
    // The session's rows get their values after the wake with its analysis; until that
    // is stored, a correction would be overwritten by it.
    for (const std::shared_ptr<sessionTracker>& pending : recordsToProcess_) {
        if (pending->UUID == timer.recordUUID) {
            // Retries once a second while the session still waits for its analysis. The timer
            // stays in `batteryUpdaters_` the whole time.
            timer.setPeriod(kWaitForAnalysisMilliseconds);
            timer.setRunMode(fw::Timer::RunModes::Single);
            return;
        }
    }

    // The timer stays alive until this has finished, and until the message naming it has
    // been delivered.
    std::shared_ptr<batteryUpdateTimer> held;
    // Without this copy, the erase at the end would destroy `timer` while this method still uses
    // it.
    for (const std::shared_ptr<batteryUpdateTimer>& pending : batteryUpdaters_)
        if (pending.get() == &timer)
            held = pending;

    const powerSourceReadings readings;
    const QString UUID = timer.recordUUID;
    bool changed = false;

    double percent = kUnreadCharge;
    // One set of readings serves both the percent and the mAh update.
    readings.currentBatteryChargeAsPercent(percent);
    if (percent == kUnreadCharge) {
        KIV::log(QStringLiteral("sleepTracker.timedBatteryUpdatePerform failed to obtain the current battery "
                                        "percent."));
    } else {
        try {
            fw::RowSet rows =
                database()->SelectSQL(QStringLiteral("SELECT rowid, batteryAfter FROM sessions WHERE UUID = ?;"), UUID);
            // A session whose row has gone (a new history was started) has nothing to correct.
            if (!rows.AfterLastRow()) {
                const qint64 stored = rows.Column(QStringLiteral("batteryAfter")).IntegerValue();
                // The stored value is an integer, so a reading such as 87.5 never equals a stored
                // 87; it is written again as `qint64(87.5)`, which is 87.
                if (double(stored) != percent) {
                    rows.EditRow();
                    rows.setColumn(QStringLiteral("batteryAfter"), qint64(percent));
                    rows.SaveRow();
                    changed = true;
                    if (KIV::useDetailedLogging)
                        KIV::log(QStringLiteral("sleepTracker.timedBatteryUpdatePerform Apple battery Info "
                                                        "updated from ") +
                                         QString::number(stored) + QStringLiteral(" to ") + number(percent));
                } else if (KIV::useDetailedLogging) {
                    KIV::log(QStringLiteral("sleepTracker.timedBatteryUpdatePerform Apple battery Info not "
                                                    "updated ") +
                                     QString::number(stored) + QStringLiteral(" = ") + number(percent));
                }
            }
            rows.Close();
        } catch (const fw::DatabaseException& e) {
            // A failure here is reported, but the mAh update and the timer's removal still run.
            sessionTracker::showDatabaseError(
                QStringLiteral("Unable to update the Apple battery information on sessions record for "), UUID,
                kContext, e);
        }
    }

    QVariantMap information;
    // When no mAh information is read, `sleepSessions` is left as it is.
    if (readings.currentBatterymAh(information)) {
        try {
            fw::RowSet rows =
                database()->SelectSQL(QStringLiteral("SELECT rowid, mAhAfter FROM sleepSessions WHERE UUID = ?;"), UUID);
            if (!rows.AfterLastRow()) {
                const qint64 stored = rows.Column(QStringLiteral("mAhAfter")).IntegerValue();
                // A missing "charge" key reads as 0, and that 0 is written whenever the stored
                // value differs from it.
                const qint64 charge = information.value(QStringLiteral("charge")).toLongLong();
                if (charge != stored) {
                    rows.EditRow();
                    rows.setColumn(QStringLiteral("mAhAfter"), charge);
                    rows.SaveRow();
                    changed = true;
                    if (KIV::useDetailedLogging)
                        KIV::log(QStringLiteral("sleepTracker.timedBatteryUpdatePerform mAh battery "
                                                        "information updated from ") +
                                         QString::number(stored) + QStringLiteral(" to ") + QString::number(charge));
                }
            }
            rows.Close();
        } catch (const fw::DatabaseException& e) {
            sessionTracker::showDatabaseError(
                QStringLiteral("Unable to update the mAH battery information on sleepSessions record for "), UUID,
                kContext, e);
        }
    }

    // Sent only when at least one column was rewritten; `held` keeps the timer valid while the
    // message carries it.
    if (changed)
        klNotificationCenter::send(QStringLiteral("nocturo.sleepTracker.batteryInformation-Updated"),
                                   QVariant::fromValue(held), QVariant::fromValue(shared_from_this()));

    // The handler is cleared and the timer turned off before the erase, so it cannot fire again.
    timer.setActionHandler({});
    timer.setRunMode(fw::Timer::RunModes::Off);
    // Runs from back to front so that each erase leaves the unvisited indexes in place; every
    // entry for this timer is removed.
    for (qsizetype index = qsizetype(batteryUpdaters_.size()) - 1; index >= 0; --index) {
        if (batteryUpdaters_[size_t(index)].get() != &timer)
            continue;
        batteryUpdaters_.erase(batteryUpdaters_.begin() + index);
        if (KIV::useDetailedLogging)
            KIV::log(QStringLiteral("sleepTracker.timedBatteryUpdatePerform removed update timer ") +
                             QString::number(index));
    }
}

void sleepTracker::timedBatteryUpdatesRemoveAll()
{
    // Turns off every pending update without running it; any correction still waiting is dropped.
    for (qsizetype index = qsizetype(batteryUpdaters_.size()) - 1; index >= 0; --index) {
        batteryUpdateTimer& timer = *batteryUpdaters_[size_t(index)];
        timer.setActionHandler({});
        timer.setRunMode(fw::Timer::RunModes::Off);
        batteryUpdaters_.erase(batteryUpdaters_.begin() + index);
    }
}
