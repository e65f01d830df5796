/*
 * Formats durations in seconds as clock, day, word or compact text chosen by option flags, and
 * byte counts as SI sizes; fw::Format masks give the digits and localizedText the word forms,
 * whose <x> placeholder withNumber fills.
 */
#include "kit/KIVDurations.h"

#include "fw/Format.h"
#include "fw/Text.h"
#include "kit/KIVLocalizedText.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace KIV {

// Each text is looked up by its key for the language, with the English text given as its default;
// <x> marks where the number goes.
QString kTimeFormatHour(const QString& language)
{
    return localizedText("KIV.kTimeFormatHour", "an hour", language);
}
QString kTimeFormatHours(const QString& language)
{
    return localizedText("KIV.kTimeFormatHours", "<x> hours", language);
}
QString kTimeFormatAMinute(const QString& language)
{
    return localizedText("KIV.kTimeFormatAMinute", "1 minute", language);
}
QString kTimeFormatMinutes(const QString& language)
{
    return localizedText("KIV.kTimeFormatMinutes", "<x> mins", language);
}
QString kTimeFormatASecond(const QString& language)
{
    return localizedText("KIV.kTimeFormatASecond", "1 second", language);
}
QString kTimeFormatSeconds(const QString& language)
{
    return localizedText("KIV.kTimeFormatSeconds", "<x> seconds", language);
}
QString kTimeFormatLessThanASecond(const QString& language)
{
    return localizedText("KIV.kTimeFormatLessThanASecond", "less than a second", language);
}

namespace {

double whole(double v)
{
    return std::floor(v);
}

QString mask(double value, const char* pattern)
{
    return fw::Format(value, QString::fromLatin1(pattern));
}

QString withNumber(const QString& text, const QString& number)
{
    return fw::Replace(text, QStringLiteral("<x>"), number);
}

// Example: 90061 s gives h 25 and x 61, then 1 day with h 1, then m 1 and x 1: "1 day, 1:01:01".
QString dayStyle(double s, bool fractions)
{
    const bool negative = s < 0;
    double h = 0, d = 0, m = 0, x = s;
    if (x > 3599) {
        h = whole(x / 3600);
        x -= 3600 * h;
    }
    // Exactly 24 hours stays "24:00:00"; days begin at 25 hours.
    if (h > 24) {
        d = whole(h / 24);
        h -= 24 * d;
    }
    if (x > 59) {
        m = whole(x / 60);
        x -= 60 * m;
    }
    const QString X = mask(x, fractions ? "00.00" : "00");
    QString text;
    if (d > 0) {
        text = mask(d, "###") + QStringLiteral(" day") + (d > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(", ")
               + mask(h, "###") + u':' + mask(m, "00") + u':' + X;
    } else if (h > 0) {
        text = mask(h, "###") + u':' + mask(m, "00") + u':' + X;
    } else if (m > 0) {
        text = mask(m, "##") + u':' + X;
    } else {
        // A negative value never splits, so its sign is written once, in front.
        text = mask(std::fabs(x), fractions ? "#0.00" : "#0") + QStringLiteral(" s");
    }
    // Drops a zero fraction, so with fractions 5 s reads "5 s" while 61.5 s reads "1:01.50".
    text.replace(QStringLiteral(".00"), QString());
    return negative ? u'-' + text : text;
}

// With the built-in English texts, 2 h, 1 min and 0.4 s give "2 hours, 1 minute, less than a
// second".
QString wordStyle(double h, double m, double x, bool fractions)
{
    QStringList phrases;
    if (h > 0)
        phrases << (h == 1 ? kTimeFormatHour() : withNumber(kTimeFormatHours(), mask(h, "###,###,###,###")));
    if (m > 0)
        phrases << (m == 1 ? kTimeFormatAMinute() : withNumber(kTimeFormatMinutes(), mask(m, "##")));
    if (x == 1)
        phrases << kTimeFormatASecond();
    else if (x > 1)
        phrases << withNumber(kTimeFormatSeconds(), mask(x, fractions ? "##.0" : "##"));
    else if (x > 0)
        phrases << kTimeFormatLessThanASecond();
    return phrases.join(QStringLiteral(", "));
}

// Past 24 hours only whole days show: 26 h 5 min gives "1 day", while 2 h 5 min gives "2 hours & 5
// mins".
QString compactStyle(double h, double m, double x, bool fractions)
{
    double d = 0;
    if (h > 24) {
        d = whole(h / 24);
        h -= 24 * d;
    }
    if (d > 0)
        return mask(d, "###") + u' ' + (d > 1 ? QStringLiteral("days") : QStringLiteral("day"));
    if (h > 0)
        return mask(h, "##") + u' ' + (h > 1 ? QStringLiteral("hours") : QStringLiteral("hour")) + QStringLiteral(" & ")
               + mask(m, "##") + u' ' + (m > 1 ? QStringLiteral("mins") : QStringLiteral("min"));
    if (m > 0)
        return mask(m, "##") + u':' + mask(x, fractions ? "00.00" : "00");
    return mask(x, fractions ? "#0.00" : "#0") + QStringLiteral(" s");
}

}

QString formatTimeDuration(double seconds, std::uint64_t options)
{
    const bool fractions = options & kTimeDurationFractions;
    if (options & kTimeDurationDays)
        return dayStyle(seconds, fractions);

    // Example with no options: 3725 s splits into h 1, m 2, x 5 and reads "01:02:05"; 125 s leaves
    // out the hour: "02:05".
    const double h = whole(seconds / 3600);
    double x = seconds - 3600 * h;
    const double m = whole(x / 60);
    x -= 60 * m;

    // This short clock is used only when no flag beyond fractions is set; otherwise long clock,
    // words and compact are tried in that order, and no known flag gives empty text.
    if (options == 0 || options == kTimeDurationFractions) {
        QString text;
        if (h > 0)
            text = mask(h, "00") + u':';
        return text + mask(m, "00") + u':' + mask(x, fractions ? "00.0" : "00");
    }
    if (options & kTimeDurationLongClock)
        return mask(h, "##00") + u':' + mask(m, "00") + u':' + mask(x, fractions ? "00.0" : "00");
    if (options & kTimeDurationWords)
        return wordStyle(h, m, x, fractions);
    if (options & kTimeDurationCompact)
        return compactStyle(h, m, x, fractions);
    return {};
}

QString formatBytes(std::uint64_t count, const QString& format)
{
    // The format argument plays no part; with one decimal, 1500 bytes reads 1.5 kB in an English
    // locale.
    Q_UNUSED(format);
    // File sizes count in powers of 1000, as the system's file-size style does.
    return QLocale().formattedDataSize(qint64(count), 1, QLocale::DataSizeSIFormat);
}

}
