#pragma once
// The statistics of the period the history calendar shows: how long the screen was off,
// how often the Mac woke in the dark, what share of its sleep it spent awake and how much
// that share varies, the daily sums, the most frequent reasons, and the condition that
// selects the period's rows. The calendar makes a new record for each period it loads and
// fills it; the history window and its panels only read it. Nothing of it is stored.
#include "fw/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class aggregatedDataObject {
public:
    // The framework's two-value record.
    using Pair = QPair<QVariant, QVariant>;

    // Average share of the sleep time spent awake (0 to 1) over the period's sessions
    // that count; 0 when none counted.
    double wakeupTimeAveragePercent = 0;
    // Dark wakes of the period: the sum of the sleeps' dark-wake counts.
    qint64 wakeUpsTotalCount = 0;
    // Seconds the screen was off during the period.
    double screenOffTimeTotal = 0;
    // Half-width of the usual band of that share around the average, in the same unit.
    double wakeupTimeAverageRadius = 0;
    // One pair per day of the period, first day first: left the seconds of screen-off
    // time of the day, right the seconds of dark wakes of the day.
    QList<Pair> dailyAverages;
    // The period's dark-wake reasons, most frequent first: left how many dark wakes had
    // the reason, right the reason text.
    QList<Pair> insomniaWakeReasons;
    // The period's screen-wake reasons, most frequent first: left the reason text, right
    // the sleeps that woke for it.
    QList<Pair> screenWakeReasons;

    // The condition (ending in a blank) that selects the period's rows from events joined
    // to their sessions: a row whose session ended at or after the period's first second,
    // or, without a session end, that itself starts at or after it. Its values are
    // parameters; bind SQLSelectTimeRangeValues to them, in order, wherever it is used.
    QString SQLSelectTimeRange;
    fw::DatabaseValues SQLSelectTimeRangeValues;

    // Sets the condition and its values for a period that begins at this local time in
    // seconds since 1904 (rounded to a whole second).
    void setSQLSelectTimeRange(double firstSecond);
};
