/*
 * Rates one sleep from its length in seconds, its number of wakes and its seconds awake. rankSleep
 * tries the insta-wake, sleepless, wakes-per-hour and awake-share rules in that order and stops at
 * the first that holds; otherwise it builds a per-hour summary and picks rank 0 to 3 from it. Each
 * reason is a localized caption whose placeholder tags fw::Replace fills, with wakes written by
 * wakesText and times by secondsToDuration. durationToSeconds reads secondsToDuration's pieces
 * back, and captionForRank names each rank.
 */
#include "statusbar/sleepRankingRules.h"

#include "fw/Format.h"
#include "fw/Text.h"
#include "kit/KIVLocalizedText.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Tags that the captions below carry and fw::Replace fills; each must match the caption text
// character for character.
const QString kWakesPlaceholder = QStringLiteral("<wakes/>");
const QString kDurationPlaceholder = QStringLiteral("<duration/>");
const QString kPercentPlaceholder = QStringLiteral("<percent/>");

// Fills the wakes-per-hour caption, e.g. 2.5 gives "2.5 wakes per hour" with the English caption.
QString ratingWakesPerHourText(double wakesPerHour)
{
    return fw::Replace(sleepRankingRules::kCaptionWakesPerHour(), kWakesPlaceholder,
                       sleepRankingRules::wakesText(wakesPerHour));
}

// Joins a verdict word and the rate with one blank: r = 25 gives "Excessive 25.0 wakes per hour".
QString ratingPrefixed(const QString& prefix, double wakesPerHour)
{
    return prefix + QLatin1Char(' ') + ratingWakesPerHourText(wakesPerHour);
}

// Replaces the first occurrence, letter case respected.
QString ratingReplaceExactly(const QString& source, const QString& find, const QString& replacement)
{
    // Without a match the source comes back unchanged; rankSleep relies on the single replacement
    // to drop only the first ".0".
    const qsizetype at = source.indexOf(find, 0, Qt::CaseSensitive);
    if (at < 0)
        return source;
    return source.left(at) + replacement + source.mid(at + find.size());
}

}

QString sleepRankingRules::wakesText(double wakesPerHour)
{
    // The framework's pattern "###,###,###.0" writes 0 as ".0", which the sleep
    // information text then cuts down to nothing (" wakes, 0s per hour"): the units place
    // is always written.
    return fw::Format(wakesPerHour, QStringLiteral("###,###,##0.0"));
}

void sleepRankingRules::rankSleep(double duration, double wakes, double awakeTime, qint64& ranking, QString& reason)
{
    const double d = duration;
    const double w = wakes;
    const double a = awakeTime;
    // Under 15 seconds the sleep counts as an insta-wake whatever its wakes; this also keeps d at
    // 15 or more for the divisions by d below.
    if (d < 15) {
        ranking = 4;
        reason = fw::Replace(kCaptionInstaWakeMessage(), kDurationPlaceholder, secondsToDuration(d));
        return;
    }
    // One wake with the whole duration awake means no sleep at all; equality must be exact, so
    // 3599 seconds awake of 3600 falls through.
    if (w == 1 && a == d) {
        ranking = 4;
        reason = kCaptionDidNotSleep();
        return;
    }
    // A sleep shorter than an hour is judged as a whole hour.
    const double hours = std::max(d, 3600.0) / 3600;
    // r is wakes per hour: 30 wakes in 5400 s gives hours 1.5 and r 20, which is not over 20 and
    // so misses Excessive, while 30 wakes in 900 s gives hours 1 and r 30.
    const double r = w / hours;
    // The rate tests run from the highest bound down, so each rate gets the strongest word it
    // passes.
    if (r > 100) {
        ranking = 4;
        reason = ratingPrefixed(kCaptionDominating(), r);
        return;
    }
    if (r > 40) {
        ranking = 4;
        reason = ratingPrefixed(kCaptionUnstoppable(), r);
        return;
    }
    if (r > 20) {
        ranking = 4;
        reason = ratingPrefixed(kCaptionExcessive(), r);
        return;
    }
    // More than 60% of the sleep spent awake is rank 4 even at a low wake rate, e.g. 2700 s awake
    // of 3600 gives 0.75.
    if (a / d > 0.6) {
        ranking = 4;
        reason = fw::Replace(kCaptionAwakeFor(), kPercentPlaceholder, fw::Format(a / d, QStringLiteral("###%")));
        return;
    }

    // q is seconds awake per hour on the same rounded-up hours as r: 240 s awake in 7200 s gives q
    // 120.
    const double q = a / hours;
    // The summary is built before the rank is chosen because four of the six branches below can
    // use it. With 2 wakes and 240 s awake in 7200 s it reads "1.0 wakes, 2m per hour" until the
    // next steps turn it into "1 wake, 2m per hour", which then gets rank 1 through q > 30.
    QString info = fw::Replace(kCaptionSleepInfo(), kWakesPlaceholder, wakesText(r));
    info = fw::Replace(info, kDurationPlaceholder, secondsToDuration(q));
    // The singular must replace "1.0 wakes" before the ".0" removal below, which would otherwise
    // leave "1 wakes".
    if (info.contains(kCaptionOneWakeToReplace(), Qt::CaseSensitive))
        info = ratingReplaceExactly(info, kCaptionOneWakeToReplace(), kCaptionOneWake());
    // Drops the first ".0" so a whole rate reads "3 wakes"; a rate such as 2.5 keeps its decimal.
    info = ratingReplaceExactly(info, QStringLiteral(".0"), QString());

    // Rates over 10 rank 3 before awake time is looked at; under that the awake-time bounds of 300
    // and 120 s per hour come before the Unusual verdict, so high awake time outranks it.
    if (r > 10) {
        ranking = 3;
        reason = ratingPrefixed(kCaptionExtreme(), r);
    } else if (q > 300) {
        ranking = 3;
        reason = info;
    } else if (q > 120) {
        ranking = 2;
        reason = info;
    } else if (r >= 5) {
        ranking = 2;
        reason = ratingPrefixed(kCaptionUnusual(), r);
    } else if (r >= 4 || q > 30) {
        ranking = 1;
        reason = info;
    } else {
        ranking = 0;
        // Rank 0 names a perfect sleep only for exactly one wake and at most 45 seconds awake;
        // otherwise the summary is shown.
        reason = (w == 1 && a <= 45) ? kCaptionPerfectSleepNoWakes() : info;
    }
}

QString sleepRankingRules::secondsToDuration(double seconds)
{
    double x = seconds;
    if (x == 0)
        return QStringLiteral("0s");
    QStringList parts;
    const struct {
        double size;
        char unit;
    } units[] = {{86400, 'd'}, {3600, 'h'}, {60, 'm'}};
    // Each unit that fits takes its whole count and leaves the rest, and units that do not fit are
    // skipped: 90061 gives "1d 1h 1m 1s", 3605 gives "1h 5s".
    for (const auto& unit : units) {
        if (x >= unit.size) {
            const double n = std::floor(x / unit.size);
            parts << QString::number(qint64(n)) + QLatin1Char(unit.unit);
            x -= n * unit.size;
        }
    }
    // A remainder under half a second is written "0s", never a bare "s".
    if (x > 0)
        parts << fw::Format(x, QStringLiteral("0")) + QLatin1Char('s');
    // Pieces are joined by single blanks, the form durationToSeconds splits on.
    return parts.join(QLatin1Char(' '));
}

double sleepRankingRules::durationToSeconds(const QString& duration)
{
    double sum = 0;
    // Empty pieces from doubled blanks are skipped; every other piece splits into its last
    // character as the unit and the rest as the number, so "1h 2m 3s" sums to 3723.
    for (const QString& piece : duration.split(QLatin1Char(' '))) {
        if (piece.isEmpty())
            continue;
        const double number = fw::Val(piece.left(piece.size() - 1));
        const QString unit = piece.right(1);
        if (fw::eq(unit, QStringLiteral("d")))
            sum += number * 86400;
        else if (fw::eq(unit, QStringLiteral("h")))
            sum += number * 3600;
        else if (fw::eq(unit, QStringLiteral("m")))
            sum += number * 60;
        else if (fw::eq(unit, QStringLiteral("s")))
            sum += number;
    }
    return sum;
}

QString sleepRankingRules::captionForRank(qint64 rank)
{
    // The order follows rankSleep: 0 is its best result and 4 its worst.
    switch (rank) {
    case 0:
        return kCaptionGreat();
    case 1:
        return kCaptionOkay();
    case 2:
        return kCaptionPoor();
    case 3:
        return kCaptionBad();
    case 4:
        return kCaptionWorst();
    default:
        return QString();
    }
}

// Defines each caption function as a lookup of the key "sleepRankingGauge." plus the function's
// name, passing the English text and the language, which is empty by default.
#define RANKING_TEXT(name, english)                                                                    \
    QString sleepRankingRules::name(const QString& language)                                           \
    {                                                                                                  \
        return KIV::localizedText("sleepRankingGauge." #name, english, language);                      \
    }

// Captions carrying <wakes/>, <duration/> or <percent/> must keep those tags in every translation
// for rankSleep to fill them, and kCaptionOneWakeToReplace must match what wakesText and
// kCaptionSleepInfo produce together.
RANKING_TEXT(kCaptionGreat, "Great")
RANKING_TEXT(kCaptionOkay, "Okay")
RANKING_TEXT(kCaptionPoor, "Poor")
RANKING_TEXT(kCaptionBad, "Bad")
RANKING_TEXT(kCaptionWorst, "Worst")
RANKING_TEXT(kCaptionDidNotSleep, "The Mac didn't sleep a wink")
RANKING_TEXT(kCaptionPerfectSleepNoWakes, "Perfect Sleep - No wakes")
RANKING_TEXT(kCaptionOneWake, "1 wake")
RANKING_TEXT(kCaptionInstaWakeMessage, "Insta-wake <duration/> after sleep")
RANKING_TEXT(kCaptionWakesPerHour, "<wakes/> wakes per hour")
RANKING_TEXT(kCaptionOneWakeToReplace, "1.0 wakes")
RANKING_TEXT(kCaptionSleepInfo, "<wakes/> wakes, <duration/> per hour")
RANKING_TEXT(kCaptionDominating, "Dominating")
RANKING_TEXT(kCaptionUnstoppable, "Unstoppable")
RANKING_TEXT(kCaptionExcessive, "Excessive")
RANKING_TEXT(kCaptionExtreme, "Extreme")
RANKING_TEXT(kCaptionUnusual, "Unusual")
RANKING_TEXT(kCaptionAwakeFor, "Awake for <percent/> of the time")
RANKING_TEXT(kCaptionNoSleepData, "No Sleep data")

#undef RANKING_TEXT
