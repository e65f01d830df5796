/*
 * Turns the facts of a finished sleep into its dark wakes per hour and the messages to warn the
 * user of. Each issue can be switched off by its bits, except the Restless Mac message and the
 * unknown-reason message, which its own setting governs.
 */
#include "tracking/sleepAnalysis.h"

#include "fw/Text.h"
#include "kit/KIVRelativeDates.h"
#include "tracking/items/shChartDarkWake.h"

#include <algorithm>

double sleepAnalysis::wakeRate(double sessionDuration, qint64 darkWakeCount)
{
    // The first dark wake is not counted and sleeps under an hour count as an hour: 7200 s with 5
    // wakes gives 4 / 7200 × 3600 = 2 per hour.
    const double counted = double(std::max<qint64>(darkWakeCount - 1, 0));
    return counted / std::max(sessionDuration, 3600.0) * 3600.0;
}

std::vector<sleepAnalysis::sleepIssue> sleepAnalysis::issuesFor(const sleepFacts& facts)
{
    quint64 bits = facts.notificationBits;
    // On battery the switches come from the upper 16 bits.
    if (fw::eq(facts.powerSourceStart, QStringLiteral("Battery Power")))
        bits >>= 16;
    // A mask counts as switched off only when all its bits are set.
    const auto switchedOff = [bits](quint64 bit) { return (bits & bit) == bit; };

    std::vector<sleepIssue> issues;
    const auto report = [&](quint64 bit, const QString& message, bool raisesBadSleeps) {
        if (bit == 0 || !switchedOff(bit))
            issues.push_back({message, raisesBadSleeps});
    };

    // A too-short sleep reports only insta-wake; longer sleeps report at most the highest rate
    // band they exceed.
    if (facts.sessionDuration < kInstaWakeSeconds) {
        report(kBitInstaWake, QStringLiteral("This Mac experienced Insta-wake at ") + KIV::abbreviatedDateAndTime(facts.endDate),
               true);
    } else {
        const double rate = wakeRate(facts.sessionDuration, facts.darkWakeCount);
        if (rate > 30)
            report(0, QStringLiteral("Your Mac experienced \"Restless Mac Syndrome\" during its last sleep"), true);
        else if (rate > 10)
            report(kBitExcessiveInsomnia, QStringLiteral("Your Mac experienced excessive insomnia in its last sleep"), true);
        else if (rate > 5)
            report(kBitUnusualInsomnia,
                   QStringLiteral("Your Mac experienced an unusual amount of insomnia in its last sleep"), true);
    }

    if (facts.darkWakesByBluetooth > 0)
        report(kBitBluetooth,
               QStringLiteral("Your Mac experienced ") + shChartDarkWake::kIdentifierBluetoothWake() +
                   QStringLiteral(", causing insomnia during its last sleep"),
               false);
    if (facts.darkWakesTooLong > 0)
        report(kBitLongInsomnia, QStringLiteral("Your Mac experienced Long insomnia during its last sleep"), false);
    // Found nothing and the user asked: reported regardless of the switch bits.
    if (facts.wakeReasonDiscovered.isEmpty() && facts.alertMeToUnknownReasons)
        issues.push_back({QStringLiteral("Your Mac is awake, but Nocturo can't figure out why. Please add a note to the "
                                         "sleep record, of what you did to wake the Mac."),
                          false});
    return issues;
}
