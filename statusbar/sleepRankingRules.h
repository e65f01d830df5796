#pragma once
// How the newest sleep is rated: from its length, its wakes and the time spent awake to a
// rank from 0 (great) to 4 (worst) with a one-line reason, and the compact duration texts
// ("1h 5m 3s") the reasons use. Plain functions of their inputs: no state, no settings.
#include <QString>
#include <QtGlobal>

class sleepRankingRules {
public:
    // No rating: only the gauge shows it, the rules never give it.
    static constexpr qint64 kNoRanking = -1;

    // Writes both results on every path; their values on entry are not read.
    static void rankSleep(double duration, double wakes, double awakeTime, qint64& ranking, QString& reason);
    // Days, hours, minutes and seconds that are not zero, "0s" for 0, empty for a negative
    // number. Seconds are rounded last, so 119.6 gives "1m 60s".
    static QString secondsToDuration(double seconds);
    // The sum of the "<number><unit>" pieces between blanks; pieces it cannot read add 0.
    static double durationToSeconds(const QString& duration);
    // A number of wakes per hour as the reasons write it: one decimal, thousands grouped,
    // and a digit before the point also under 1 ("0.0", "0.5").
    static QString wakesText(double wakesPerHour);

    static QString kCaptionGreat(const QString& language = {});
    static QString kCaptionOkay(const QString& language = {});
    static QString kCaptionPoor(const QString& language = {});
    static QString kCaptionBad(const QString& language = {});
    static QString kCaptionWorst(const QString& language = {});
    static QString kCaptionDidNotSleep(const QString& language = {});
    static QString kCaptionPerfectSleepNoWakes(const QString& language = {});
    static QString kCaptionOneWake(const QString& language = {});
    static QString kCaptionInstaWakeMessage(const QString& language = {});
    static QString kCaptionWakesPerHour(const QString& language = {});
    static QString kCaptionOneWakeToReplace(const QString& language = {});
    static QString kCaptionSleepInfo(const QString& language = {});
    static QString kCaptionDominating(const QString& language = {});
    static QString kCaptionUnstoppable(const QString& language = {});
    static QString kCaptionExcessive(const QString& language = {});
    static QString kCaptionExtreme(const QString& language = {});
    static QString kCaptionUnusual(const QString& language = {});
    static QString kCaptionAwakeFor(const QString& language = {});
    static QString kCaptionNoSleepData(const QString& language = {});

    // The caption of a rank's segment; empty outside 0 to 4.
    static QString captionForRank(qint64 rank);
};
