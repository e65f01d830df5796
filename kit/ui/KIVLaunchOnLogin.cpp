/*
 * A check box that registers or unregisters the application as a login item through
 * KIV::LoginItemService. Open must run first to find the service; until then Action and
 * updateStatus do nothing. Every setChecked raises toggled and so Action, which is why each change
 * the class makes itself sets `updating` for its duration. Action writes the user's choice, then
 * reads the service's status back into the box, and a translocated application is sent down the
 * move-the-application path instead.
 */
#include "kit/ui/KIVLaunchOnLogin.h"

#include "bridge/nsSystem.h"
#include "fw/ui/Application.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVInfo.h"
#include "kit/KIVLocalizedText.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

KIVLaunchOnLogin::KIVLaunchOnLogin(QWidget* parent)
    : QCheckBox(kCaption(), parent)
    , fw::Control(static_cast<QCheckBox&>(*this))
{
    // This fires for programmatic setChecked calls too, not only for clicks.
    connect(this, &QCheckBox::toggled, this, [this] { Action(); });
}

QString KIVLaunchOnLogin::kCaption(const QString& language)
{
    return KIV::localizedText("KIVLaunchOnLogin.kCaption", "Launch On Login", language);
}

void KIVLaunchOnLogin::Open()
{
    mySMAppServiceApp = KIV::LoginItemService::mainAppService();
}

void KIVLaunchOnLogin::setValueQuietly(bool checked)
{
    // `updating` makes the Action raised by this setChecked return at once.
    updating = true;
    setChecked(checked);
    updating = false;
}

void KIVLaunchOnLogin::showMessage(const QString& text)
{
    fw::DialogRequest request;
    request.message = text;
    KIV::runDialog(request);
}

void KIVLaunchOnLogin::offerToMoveTheApplication()
{
    const QString name = KIV::infoLocalizedAppName(kit::application());
    fw::DialogRequest sheet;
    sheet.within = window();
    sheet.message = QStringLiteral("Unable to Launch \"") + name + QStringLiteral("\" on login.");
    // Each <appName/> in the text is replaced by the localized application name, and the check
    // box's own caption is quoted in the last step.
    QString explanation = QStringLiteral("To auto-open this app when you login, please follow these steps.\n\n"
                                         "• Save any work and quit \"<appName/>\".\n"
                                         "• Move this copy of \"<appName/>\" to the Applications folder.\n"
                                         "•\u00A0Re-open \"<appName/>\".\n"
                                         "•\u00A0Try to activate \"")
                          + text() + QStringLiteral("\" again.");
    sheet.explanation = explanation.replace(QStringLiteral("<appName/>"), name);
    sheet.actionCaption = QStringLiteral("Quit && Show App location");
    sheet.cancelCaption = fw::DialogRequest::kCancel;
    // On the action button, the folder that holds the bundle is opened and the application quits.
    // Any other answer unchecks the box without raising Action.
    if (KIV::runDialog(sheet).button == fw::DialogButton::Action) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(ns::Bundle::mainBundle()->bundlePath()).absolutePath()));
        if (fw::Application* app = fw::Application::instance())
            app->Quit();
        return;
    }
    setValueQuietly(false);
}

void KIVLaunchOnLogin::Action()
{
    if (updating)
        return;
    // A translocated copy cannot be registered, so the user is offered a move instead, and the
    // service is never called.
    if (KIV::isTranslocated(kit::application())) {
        offerToMoveTheApplication();
        return;
    }
    if (!mySMAppServiceApp)
        return;
    const KIV::LoginItemService& service = *mySMAppServiceApp;
    QString error;
    // isChecked already holds the new value, because toggled has fired.
    if (isChecked()) {
        if (!service.registerAndReturnError(error))
            KIV::msgBoxError(QStringLiteral("Unable to register for login"), error, QStringLiteral("KIVLaunchOnLogin.Action"));
    } else if (!service.unregisterAndReturnError(error)) {
        KIV::msgBoxError(QStringLiteral("Unable to unregister for login"), error, QStringLiteral("KIVLaunchOnLogin.Action"));
    }

    // From here on the box shows the service's real status, and `updating` keeps those setChecked
    // calls from re-entering Action.
    updating = true;
    switch (service.status()) {
    case KIV::LoginItemService::Enabled:
        setChecked(true);
        break;
    case KIV::LoginItemService::NotFound:
        setChecked(false);
        showMessage(QStringLiteral("Service Not found"));
        break;
    case KIV::LoginItemService::NotRegistered:
        // The message is shown only when the user asked for the login item and it did not take;
        // unchecking into this state is expected.
        if (isChecked()) {
            setChecked(false);
            showMessage(QStringLiteral("Service Not Registered"));
        }
        break;
    case KIV::LoginItemService::RequiresApproval:
        // Approval is pending, so the box keeps its value while the system's login-item settings
        // are opened.
        service.openSystemSettingsLoginItems();
        break;
    }
    updating = false;
}

void KIVLaunchOnLogin::updateStatus()
{
    updating = true;
    if (mySMAppServiceApp)
        setChecked(mySMAppServiceApp->status() == KIV::LoginItemService::Enabled);
    updating = false;
}
