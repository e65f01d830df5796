#pragma once
// The judgement of one finished sleep: which sleep problems to warn the user of, from the
// sleep's length, its dark wakes and the user's choice of warnings. At most one of
// insta-wake, restless, excessive and unusual insomnia (the first that applies), then the
// Bluetooth, long-insomnia and unknown-wake warnings, each on its own.
#include "fw/Date.h"

#include <QString>

#include <vector>

class sleepAnalysis {
public:
    // Bits of "sleepIssueNotificationBits" that switch a warning off: the low 16 bits for
    // sleeps begun on the power adapter, the same shifted left by 16 for battery sleeps.
    static constexpr quint64 kBitLongInsomnia = 0x08;
    static constexpr quint64 kBitInstaWake = 0x10;
    static constexpr quint64 kBitExcessiveInsomnia = 0x20;
    static constexpr quint64 kBitUnusualInsomnia = 0x40;
    static constexpr quint64 kBitBluetooth = 0x80;

    // A sleep shorter than this many seconds is an insta-wake.
    static constexpr double kInstaWakeSeconds = 15;

    struct sleepFacts {
        double sessionDuration = 0;  // seconds
        qint64 darkWakeCount = 0;
        QString powerSourceStart;  // "Battery Power" picks the battery's bits
        fw::Date endDate;
        quint64 notificationBits = 0;  // "sleepIssueNotificationBits"
        qint64 darkWakesByBluetooth = 0;
        qint64 darkWakesTooLong = 0;
        QString wakeReasonDiscovered;  // empty when the classifier found no reason
        bool alertMeToUnknownReasons = false;
    };

    struct sleepIssue {
        QString message;
        bool raisesBadSleeps = false;  // the first four kinds do
    };

    // Dark wakes per hour: the first dark wake is not counted, and a sleep shorter than
    // an hour counts as one hour.
    static double wakeRate(double sessionDuration, qint64 darkWakeCount);

    // The warnings to send, in order.
    static std::vector<sleepIssue> issuesFor(const sleepFacts& facts);
};
