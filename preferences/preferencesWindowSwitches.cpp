// The preferences window's General and Sleep History switches. Two guards keep the
// window from storing what it shows itself: the four boxes with an Open handler are
// disabled while it sets them, and the window's Open sets `updating` around the others.
// Each key keeps its own stored form: some store false, others are removed when off.
#include "preferences/preferencesWindow.h"

#include "bridge/Foundation.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "kit/KIVHelpers.h"
#include "preferences/preferencesApplication.h"
#include "statusbar/statusBarHandler.h"
#include "tracking/sessionTracker.h"

namespace {

const QString kUseTextureKey = QStringLiteral("kiv.windowBackground.useTexture");
const QString kIgnoreAdminWarningKey = QStringLiteral("ignoreAdminWarning");
const QString kExperimentalFeaturesKey = QStringLiteral("enableExperimentalFeatures");

ns::UserDefaults& preferencesDefaults()
{
    return *Foundation::NSUserDefaults_standard;
}

// Guard 1: the box is disabled while its value is set, so its Action stores nothing.
void setQuietly(fw::CheckBox& box, bool value)
{
    box.setEnabled(false);
    box.setValue(value);
    box.setEnabled(true);
}

}

void preferencesWindow::aquaPinStripes_Open()
{
    setQuietly(aquaPinStripes(), NCWindowBackgroundManager::mode == 1);
}

void preferencesWindow::aquaPinStripes_Action()
{
    fw::CheckBox& box = aquaPinStripes();
    if (!box.isEnabled())
        return;
    if (box.Value())
        preferencesDefaults().setBool(true, kUseTextureKey);
    else
        preferencesDefaults().removeObjectForKey(kUseTextureKey);
    klNotificationCenter::send(QStringLiteral("kiv.windowBackground.useTexture-valueChanged"), box.Value(),
                               QVariant::fromValue(static_cast<QObject*>(&box)));
    NCWindowBackgroundManager::setMode(box.Value() ? 1 : 0);
}

void preferencesWindow::unknownWakes_Open()
{
    setQuietly(unknownWakes(), sessionTracker::alertMeToUnknownReasons());
}

void preferencesWindow::unknownWakes_Action()
{
    if (unknownWakes().isEnabled())
        sessionTracker::setAlertMeToUnknownReasons(unknownWakes().Value());
}

void preferencesWindow::ignoreAdminWarning_Open()
{
    setQuietly(ignoreAdminWarning(), preferencesDefaults().boolForKey(kIgnoreAdminWarningKey));
}

void preferencesWindow::ignoreAdminWarning_Action()
{
    if (!ignoreAdminWarning().isEnabled())
        return;
    if (ignoreAdminWarning().Value())
        preferencesDefaults().setBool(true, kIgnoreAdminWarningKey);
    else
        preferencesDefaults().removeObjectForKey(kIgnoreAdminWarningKey);
}

void preferencesWindow::sonomaIsAPOS_Open()
{
    setQuietly(sonomaIsAPOS(), sessionTracker::collectLogOnWake());
}

void preferencesWindow::sonomaIsAPOS_Action()
{
    if (sonomaIsAPOS().isEnabled())
        sessionTracker::setCollectLogOnWake(sonomaIsAPOS().Value());
}

void preferencesWindow::statusHandlerShowIcon_Action()
{
    const bool on = statusHandlerShowIcon().Value();
    // Also while the window fills the boxes: the dependents are usable exactly when the
    // status item is asked for.
    statusHandlerHideDockIcon().setEnabled(on);
    statusHandlerHideWindows().setEnabled(on);
    if (updating)
        return;
    storeStatusMode(statusBarHandler::kShowStatusItem, on);
}

void preferencesWindow::statusHandlerHideDockIcon_Action()
{
    if (!updating)
        storeStatusMode(statusBarHandler::kHideDockIcon, statusHandlerHideDockIcon().Value());
}

void preferencesWindow::statusHandlerHideWindows_Action()
{
    if (!updating)
        storeStatusMode(statusBarHandler::kHideWindows, statusHandlerHideWindows().Value());
}

void preferencesWindow::storeStatusMode(qint64 mask, bool on)
{
    statusBarHandler* handler = statusBarHandler::current();
    if (!handler)
        return;
    handler->setMode(qint64(KIV::setBit(uint64_t(handler->mode()), uint64_t(mask), on)));
}

void preferencesWindow::experimentalFeatures_Action()
{
    if (updating)
        return;
    const bool on = experimentalFeatures().Value();
    preferencesApplication::current().setExperimentalFeatures(on);
    preferencesDefaults().setBool(on, kExperimentalFeaturesKey);
}
