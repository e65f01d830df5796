/*
 * Builds, from plain values, the texts and title placement the status popover shows, keeping no
 * state between calls. Dates get their leading word from the difference in calendar days.
 * Durations go through the system's abbreviated duration formatter. Warnings come from one lookup
 * per key in the power settings dictionary.
 */
#include "statusbar/statusPopoverTexts.h"

#include "bridge/Foundation.h"
#include "bridge/nsCollections.h"
#include "bridge/nsValues.h"
#include "kit/KIVRelativeDates.h"
#include "tracking/recordedsettings/settingsText.h"

namespace statusPopoverTexts {

namespace {

// The warning sign with its emoji presentation and a blank.
const QString kWarningSign = QStringLiteral("\u26A0\uFE0F ");

const ns::Number* settingNumber(const ns::Dictionary* settings, const char* key)
{
    // The value under the key as a number; callers treat a null result as the setting being
    // absent.
    return ns::cast<ns::Number>(settings->valueForKey(QString::fromLatin1(key)));
}

}

QString versionText(const QString& shortVersion, const QString& build)
{
    if (shortVersion.isEmpty())
        return build;
    return shortVersion + QStringLiteral(" (") + build + QLatin1Char(')');
}

titlePlacement titleLayout(int windowWidth, double nameTextWidth, double versionTextWidth)
{
    const int nameWidth = int(nameTextWidth);
    const int versionWidth = int(versionTextWidth);
    // For example, window 300, name 100.7 and version 50.2 give widths 100 and 50 and a pair 156
    // wide. The name then stands at int(144 / 2) = 72 and the version at 72 + 100 + 6 = 178.
    const int nameLeft = int((windowWidth - (nameWidth + versionWidth + 6)) / 2.0);
    return {nameLeft, nameLeft + nameWidth + 6};
}

QString dayText(const fw::Date& start, const fw::Date& now)
{
    // A real difference of calendar days: a year's last day and the next year's first
    // are one day apart.
    const qint64 difference = qint64(KIV::dayInTime(now)) - qint64(KIV::dayInTime(start));
    // A negative difference, where the start is after now, falls through to the abbreviated date,
    // as does any gap of two days or more.
    if (difference == 0)
        return QStringLiteral("Today");
    // An hour above 19 means 20:00 or later on the day before.
    if (difference == 1)
        return start.Hour() > 19 ? QStringLiteral("Last night") : QStringLiteral("Yesterday");
    return KIV::abbreviatedDateShortened(start);
}

QString eventDateText(const fw::Date& start, const fw::Date& now)
{
    return dayText(start, now) + QStringLiteral(" at ") + start.LongTime();
}

bool isShortSleep(double seconds)
{
    // Exactly 3600 seconds is not short.
    return seconds < 3600;
}

QString durationText(double seconds)
{
    const QString text = Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
        seconds, Foundation::NSDateComponentsFormatterUnitsStyleAbbreviated, false, false);
    return isShortSleep(seconds) ? kWarningSign + text : text;
}

QString shortSleepTooltip()
{
    return QStringLiteral("It's hard to rate sleeps shorter than an hour");
}

QStringList settingsWarnings(const ns::Dictionary* currentSettings)
{
    QStringList warnings;
    if (!currentSettings)
        return warnings;
    // A missing or non-numeric setting gives no warning, so each of the three checks adds at most
    // one line.
    if (const ns::Number* value = settingNumber(currentSettings, "PrioritizeNetworkReachabilityOverSleep");
        value && value->boolValue())
        warnings << kWarningSign + QLatin1Char('"') + settingsText::PrioritizeNetworkReachabilityOverSleep() +
                        QStringLiteral("\" is On");
    // A timer of 0 is what the warnings call never sleeping, for the display here and for the
    // system below.
    if (const ns::Number* value = settingNumber(currentSettings, "Display Sleep Timer"); value && value->longLongValue() == 0)
        warnings << kWarningSign + QStringLiteral("Display is set to Never sleep");
    if (const ns::Number* value = settingNumber(currentSettings, "System Sleep Timer"); value && value->longLongValue() == 0)
        warnings << kWarningSign + QStringLiteral("Stay awake while display is off");
    return warnings;
}

}
