#pragma once
// Reads the power log captured during one sleep, line by line, and turns it into
// history: battery readings, power-source changes, thermal-emergency sleeps and the
// stretches in which the Mac was not asleep (dark wakes, the preparation before the
// first sleep entry, or a whole sleep that never happened). One pass over the log's
// text, without a copy of it; the session's analysis thread yields between two lines
// every few milliseconds.
#include "fw/Date.h"

#include <QString>

#include <optional>

// One stretch of a sleep in which the Mac was awake, as the parser hands it over to be
// stored (an `events` row of type 5 and a `sessions` row of its own).
struct darkWakeStretch {
    QString UUID;              // the stretch's own identifier
    QString sleepSessionUUID;  // the sleep that contains it
    std::optional<fw::Date> startDateTime;
    std::optional<fw::Date> endDateTime;
    QString startReason;  // the dark-wake line's reason, "Preparing to Sleep", or empty
    QString endReason;    // the reason of the sleep entry that closed it; empty at the log's end
    qint64 startLinePosition = 0;  // lines of the sleep's log, from 0, both included
    qint64 endLinePosition = 0;
    double batteryChargeStart = 0;
    double batteryChargeAfter = 0;
    QString powerSource;

    // Seconds from start to end; 0 while either is missing.
    double duration() const;
};

class powerLogParser {
public:
    // The fields of the sleep session that the parser reads, and those it updates.
    struct session {
        QString UUID;
        double batteryChargeStart = 0;
        QString powerSourceStart;  // emptied at the first change to another source
        fw::Date startDateTime;
        fw::Date endDate;
        double sessionDuration = 0;
        qint64 darkWakesTooLong = 0;      // stretches over 600 s
        qint64 darkWakesByBluetooth = 0;  // shorter ones whose reason holds "bluetooth"
        bool hasError = false;
    };

    // Where the results go: rows, stored stretches, user notifications and the
    // application's bad-sleep count.
    class host {
    public:
        virtual ~host() = default;
        // An `events` row; an empty session UUID and options 0 leave their columns unset.
        // Failures are the writer's concern; parsing goes on.
        virtual void writeEvent(const fw::Date& date, qint64 type, const QString& value, const QString& sessionUUID,
                                qint64 options) = 0;
        // Called once per stretch, when it is complete.
        virtual void storeDarkWake(const darkWakeStretch& stretch) = 0;
        virtual void notifiyUserOfSleepingIssue(const QString& message, qint64 type, const QString& sessionUUID) = 0;
        virtual void raiseBadSleeps() = 0;
    };

    // Adds the number of stretches found to `count` and their durations to `total`.
    static void processSleepLog(const QString& log, session& sleep, host& results, qint64& count, double& total);

    // Stretches longer than this many seconds are long insomnia.
    static constexpr double kLongDarkWakeSeconds = 600;
    // The analysis thread gives the event loop its turn when it has read for this long.
    // Tests whose clock stands still set 0, so that the parse yields after every line.
    static inline qint64 yieldMilliseconds = 5;
};
