// The sleep check: the Fix buttons of the three setting rows. A fix runs pmset for the
// power source in use after the user's approval, then records the change as a note in
// the history and announces it.
#include "sleepcheck/sleepCheckWindow13.h"

#include "bridge/messaging/klNotificationCenter.h"
#include "fw/Date.h"
#include "fw/Text.h"
#include "history/window/historyApplication.h"
#include "kit/KIVAppleScript.h"
#include "kit/KIVErrorDialogs.h"
#include "tracking/nocturoDatabase.h"
#include "tracking/sleepTracker.h"

QString sleepCheckWindow13::fixPrompt()
{
    return QStringLiteral("Modifying the power managment settings requires approval by you, the customer.");
}

QString sleepCheckWindow13::fixCommand(const QString& setting, const QString& value, const QString& powerSource)
{
    // Only the fixes' own words reach the shell: the power source picks a switch and is
    // never part of the command.
    const QString profile = fw::eq(powerSource, QStringLiteral("AC Power")) ? QStringLiteral("-c") : QStringLiteral("-b");
    return QStringLiteral("/usr/bin/pmset ") + profile + u' ' + setting + u' ' + value;
}

void sleepCheckWindow13::networkPreference_fixThis(sleepCheckSettingPreventingSleep& sender)
{
    fixSetting(QStringLiteral("networkoversleep"), QStringLiteral("0"), sender.message().text());
}

void sleepCheckWindow13::displayTimer_fixThis(sleepCheckSettingPreventingSleep& sender)
{
    fixSetting(QStringLiteral("displaysleep"), QStringLiteral("10"), sender.message().text());
}

void sleepCheckWindow13::systemSleepTimer_fixThis(sleepCheckSettingPreventingSleep& sender)
{
    fixSetting(QStringLiteral("sleep"), QStringLiteral("1"), sender.message().text());
}

void sleepCheckWindow13::displayTimer_Open(sleepCheckSettingPreventingSleep& sender)
{
    // The middle row takes the second alternating colour, so the three rows alternate.
    sender.setBoxColorIndex(1);
}

void sleepCheckWindow13::fixSetting(const QString& setting, const QString& value, const QString& description)
{
    static const QString context = QStringLiteral("sleepCheckWindow13.fixSetting");
    const QString command = fixCommand(setting, value, currentPowerSource());
    QString error;
    if (KIV::appleScriptExecuteShellScriptWithAuthorization(command, fixPrompt(), error) != 0) {
        KIV::msgBoxError(QStringLiteral("Unable to modiy the Power Managment settings"), error, context);
        return;
    }

    updateSettings();
    sleepTracker* tracker = historyApplication::current().historyTracker();
    if (!tracker || !tracker->database())
        throw ns::NilObjectException("sleepCheckWindow13.fixSetting: no sleep tracker with a history");
    const QString note = QStringLiteral("Fixed: ") + description + QStringLiteral(" in the Sleep Check Window");
    if (!tracker->writeEvent(fw::Date(), sleepTrackerDatabase::kTypeSettingsChanged, note, error)) {
        // No note was written: announcing one would point the history at another row.
        KIV::msgBoxError(QStringLiteral("Unable to record the change in the history"), error, context);
        return;
    }
    nocturoDatabase* database = tracker->database();
    klNotificationCenter::send(kNoteWrittenMessage, QVariant::fromValue(database->LastRowID()),
                               QVariant::fromValue(database));
}
