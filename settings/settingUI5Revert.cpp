// The power settings editor: Restore Defaults, help, the notification settings button, icons and Smart Power Nap.
#include "settings/settingUI5.h"

#include "bridge/AppKitImages.h"
#include "bridge/nsAppKit.h"
#include "bridge/ui/AppKitViews.h"
#include "help/helpBook.h"
#include "kit/KIVAppleScript.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "settings/settingUI5SaveSteps.h"
#include "tracking/actions/Wakegate.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"

namespace {

// Context passed both to the error dialog and to the settings-change record.
const QString kRevertContext = QStringLiteral("settingUI5.button_revertToDefaults.Action");
const QString kHelpPage = QStringLiteral("interface/sleepSettings.html");

void revertShowInSecondaryColour(QLabel& label)
{
    // Secondary label colour used for the information and Smart Power Nap description texts.
    const ns::Ref<ns::Color> colour = ns::Color::system(QStringLiteral("secondaryLabelColor"));
    AppKit::setTextNSColor(label, colour.get());
}

}

void settingUI5::iconWell_Open(settingUI5Controls::iconWell& control)
{
    ns::Ref<ns::Image> picture;
    // Wells 0, 2, 3 and 5 show a caution icon, and wells 1 and 4 show an information icon. Any
    // other index is left as it is.
    switch (control.Index) {
    case 0:
    case 2:
    case 3:
    case 5: picture = AppKit::NSImage_cautionIcon(); break;
    case 1:
    case 4:
        picture = KIV::operatingSystemisAtLeastBigSur ? AppKit::systemSymbol(QStringLiteral("info.circle"))
                                                       : AppKit::NSImage_withName(QStringLiteral("NSGetInfoOutline"));
        control.setAccessibleName(QStringLiteral("Info"));
        break;
    default: return;
    }
    // Where the desktop has no such image, the well keeps its current picture.
    if (picture)
        control.setImage(picture->image());
}

void settingUI5::infoLabel_Open(settingUI5Controls::infoLabel& control)
{
    revertShowInSecondaryColour(control);
}

void settingUI5::notificationsButton_Action(fw::PushButton& control)
{
    (void)control;
    // The desktop has no settings pane for a Mac's notifications to open.
    KIV::log(QStringLiteral("settingUI5.notificationsButton.Action the notification settings cannot be opened on this system."));
}

void settingUI5::smartPowerNapDescription_Open(fw::Label& control)
{
    revertShowInSecondaryColour(control);
}

void settingUI5::smartPowerNap_Action(fw::CheckBox& control)
{
    // The editor sets the loaded value while the box is disabled; only a user's change counts.
    if (control.isEnabled() && WKGT)
        WKGT->enabled = control.Value();
}

void settingUI5::button_revertToDefaults_Action(fw::PushButton& control)
{
    (void)control;
    QString error;
    // pmset restores the system defaults with the user's approval; any non-zero result shows the
    // error and leaves the editor's state unchanged.
    if (KIV::appleScriptExecuteShellScriptWithAuthorization(
            QStringLiteral("/usr/bin/pmset restoredefaults"),
            kResettingThePowerManagmentSettingsRequiresAnApprovalByYouTheCustomer(), error)
        != 0) {
        KIV::msgBoxError(kUnableToResetPowerManagmentSettings(), error, kRevertContext);
        return;
    }

    // Clearing both option sets makes loadPowerSettings read every own option as false.
    dozoveDararOdazuvazod::setBatteryOptions(0);
    dozoveDararOdazuvazod::setPowerAdaptorOptions(0);
    dozoveDararOdazuvazod::setScriptsList(nullptr);
    currentScriptData = ns::make<ns::MutableDictionary>();

    // Reload before display, so the controls show the restored defaults.
    loadPowerSettings();
    displayPowerSettings();
    updateSelector();

    settingUI5Save::recordSettingsChange(kSettingsRevertToDefaults(), kRevertContext);
}

void settingUI5::button_showHelp_Action(fw::PushButton& control)
{
    (void)control;
    // The option key toggles the theme instead of opening help.
    if (optionKeyDown())
        KIV::toggleTheme(*this);
    else
        help::showPage(kHelpPage);
}
