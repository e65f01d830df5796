#pragma once
// The texts and the title layout of the status popover as plain functions: the version
// line, where the name and the version stand, the day a sleep began relative to now,
// the duration line and the settings warnings.
#include "fw/Date.h"

#include <QString>
#include <QStringList>

namespace ns {
class Dictionary;
}

namespace statusPopoverTexts {

// "2.1 (7)"; the build alone without a short version.
QString versionText(const QString& shortVersion, const QString& build);

struct titlePlacement {
    int nameLeft;
    int versionLeft;
};
// The name and the version side by side, 6 points apart, centred as a pair in the
// window; each width is the text's width with the fraction cut off.
titlePlacement titleLayout(int windowWidth, double nameTextWidth, double versionTextWidth);

// "Today", "Last night" (yesterday from 20:00), "Yesterday", else the abbreviated date
// with a two-digit year ("Dec 12, '24"). Days are calendar days of the dates' own clocks.
QString dayText(const fw::Date& start, const fw::Date& now);
// The day text, " at " and the long time.
QString eventDateText(const fw::Date& start, const fw::Date& now);
// A sleep shorter than an hour is hard to rate: its duration gets a warning sign.
bool isShortSleep(double seconds);
QString durationText(double seconds);
QString shortSleepTooltip();

// The warnings about power settings in force that keep the Mac awake, in the order the
// popover lists them; none without settings.
QStringList settingsWarnings(const ns::Dictionary* currentSettings);

}
