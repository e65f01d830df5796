/*
 * Collects a parse's rows in one ordered list of events and dark-wake stretches, and its warnings
 * as queued closures unless quiet. store writes the rows through the tracker inside one
 * historyTransaction, then runs the warnings once the transaction's scope has closed.
 */
#include "tracking/analysisResults.h"

#include "fw/Text.h"
#include "tracking/darkWakeSession.h"
#include "tracking/historyTransaction.h"
#include "tracking/sleepTrackerDatabase.h"
#include "tracking/trackingApplication.h"

#include <stdexcept>

analysisResults::analysisResults(sleepTrackerDatabase& tracker, notifier notify, bool quiet)
    : tracker_(tracker), notify_(std::move(notify)), quiet_(quiet)
{
}

void analysisResults::writeEvent(const fw::Date& date, qint64 type, const QString& value, const QString& sessionUUID,
                                 qint64 options)
{
    // Parsed with fw::Val; each later battery row replaces the remembered charge.
    if (type == sleepTrackerDatabase::kTypeBattery)
        lastBatteryCharge_ = fw::Val(value);
    rows_.push_back(eventRow{date, type, value, sessionUUID, options});
}

void analysisResults::storeDarkWake(const darkWakeStretch& stretch)
{
    rows_.push_back(stretch);
}

void analysisResults::notifiyUserOfSleepingIssue(const QString& message, qint64 type, const QString& sessionUUID)
{
    // Captured by value, as the closure runs only later, in store.
    if (!quiet_)
        warnings_.push_back([this, message, type, sessionUUID] { notify_(message, type, sessionUUID); });
}

void analysisResults::raiseBadSleeps()
{
    if (!quiet_)
        warnings_.push_back([] { trackingApplication::raiseBadSleeps(); });
}

void analysisResults::store(const std::function<bool()>& before, const std::function<bool()>& after)
{
    if (!tracker_.database())
        throw std::logic_error("analysisResults.store without an open history database");
    {
        historyTransaction transaction(*tracker_.database());
        // Failures are marked on the transaction, not returned, and later rows are still written.
        if (before && !before())
            transaction.afterFailure();
        for (const auto& row : rows_) {
            bool written = true;
            if (const auto* event = std::get_if<eventRow>(&row)) {
                QString ignored;
                written = tracker_.writeEvent(event->date, event->type, event->value, ignored, event->sessionUUID,
                                              event->options);
            } else {
                written = darkWakeSession(tracker_, std::get<darkWakeStretch>(row)).store();
            }
            if (!written)
                transaction.afterFailure();
        }
        rows_.clear();
        if (after && !after())
            transaction.afterFailure();
    }
    // Moved out before any runs, so warnings_ is already empty should a warning call back into
    // this object.
    const std::vector<std::function<void()>> warnings = std::move(warnings_);
    warnings_.clear();
    for (const auto& warn : warnings)
        warn();
}
