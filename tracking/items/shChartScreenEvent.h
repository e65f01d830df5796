#pragma once
// The chart item of one recorded sleep: its shared texts (titles and wake reasons), the
// choice of its title, and the wake-reason classifier, which the tracker runs for every
// finished sleep and which needs no item.
#include "tracking/assertions/pmAssertion.h"
#include "tracking/items/shChartGroup.h"

#include <QString>

#include <utility>
#include <vector>

class shChartScreenEvent : public shChartItemOfInterest {
public:
    // Made with the group constructor: title, start, end, rowid of the start row, overview.
    using shChartItemOfInterest::shChartItemOfInterest;

    // Loaded with the details.
    QString settings;
    QString assertions;
    // How many dark wakes of the span had each reason, most frequent first.
    std::vector<std::pair<qint64, QString>> insomniaReasons;

    // Set by the calendar.
    double insomniaPercent = 0;
    QString UUID;
    QString wakeReason;
    QString batteryInfo;
    std::vector<pmProcessAssertionRef> activity;

    // Titles of a sleep, and two wake reasons. Each takes an optional language; every
    // caller passes none (the user's language).
    static QString kIdentifierInstaWake(const QString& language = {});
    static QString kIdentifierExcessiveDarkWakes(const QString& language = {});
    static QString kIdentifierUnusalDarkWakes(const QString& language = {});
    static QString kIdentifierScreenOff(const QString& language = {});
    static QString kIdentifierNonUserWake(const QString& language = {});
    static QString kWakeReasonBluetooth(const QString& language = {});
    static QString kWakeReasonSiri(const QString& language = {});

    // The title of a sleep of this many seconds with this many dark wakes (a negative
    // count counts as 0).
    static QString titleFor(double durationSeconds, qint64 darkWakeCount);

    // What woke the Mac, from the kernel's wake reason and the power log captured during
    // the sleep; empty when it cannot be told.
    static QString discoverWakeReason_jun22(const QString& wakeReason, const QString& log);
    // A prefix test on bytes in which each "*" of the pattern stands for any one byte;
    // letter case counts.
    static bool patternMatch(const QString& pattern, const QString& text);

protected:
    void Event_collectInformation(nocturoDatabase& database) override;
    bool handlesCollectInformation() const override { return true; }
};
