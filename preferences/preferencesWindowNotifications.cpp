// The preferences window's notification grid: one switch per sleep problem and power
// source, stored as the bits of "sleepIssueNotificationBits" (a set bit silences the
// problem; the battery half is the AC half shifted left by 16).
#include "preferences/preferencesWindow.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "kit/KIVSystem.h"

void preferencesWindow::loadNotificationGrid()
{
    notificationOptions = Foundation::NSUserDefaults_standard->integerForKey(kNotificationBitsKey);
    for (int row = 1; row <= 8; ++row) {
        const qint64 mask = kNotificationMasks[std::size_t(row - 1)];
        ACValueAt(row).setValue((notificationOptions & mask) != mask);
        ACValueAt(row).intTag = mask;
    }
    for (int row = 1; row <= 8; ++row) {
        const qint64 mask = kNotificationMasks[std::size_t(row - 1)] << 16;
        batteryValueAt(row).setValue((notificationOptions & mask) != mask);
        batteryValueAt(row).intTag = mask;
    }
}

void preferencesWindow::ACValue_Action(ACValue& box)
{
    if (updating)
        return;
    if (!optionKeyDown()) {
        notificationOptions ^= box.intTag;
        Foundation::NSUserDefaults_standard->setInteger(notificationOptions, kNotificationBitsKey);
        return;
    }
    // The whole grid follows the clicked box.
    updating = true;
    notificationOptions = 0;
    const bool on = box.Value();
    for (int row = 1; row <= 8; ++row) {
        for (CheckboxWithIntTag* each : {static_cast<CheckboxWithIntTag*>(&ACValueAt(row)),
                                         static_cast<CheckboxWithIntTag*>(&batteryValueAt(row))}) {
            each->setValue(on);
            if (!on)
                notificationOptions |= each->intTag;
        }
    }
    updating = false;
    Foundation::NSUserDefaults_standard->setInteger(notificationOptions, kNotificationBitsKey);
}

void preferencesWindow::batteryValue_Action(batteryValue& box)
{
    if (updating)
        return;
    notificationOptions ^= box.intTag;
    Foundation::NSUserDefaults_standard->setInteger(notificationOptions, kNotificationBitsKey);
}

void preferencesWindow::configureNotifications_Action()
{
    // The desktop has no settings pane to open at this link.
    KIV::log(QStringLiteral("preferencesWindow.configureNotifications "
                            "x-apple.systempreferences:com.apple.preference.notifications"));
}
