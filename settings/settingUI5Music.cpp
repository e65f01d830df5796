// The power settings editor: the Music automation permission. Pausing Music at sleep
// needs the user's leave to control it; the Authorize button asks Music for its player
// state, which the system answers only with that leave, and records the outcome.
#include "settings/settingUI5.h"

#include "bridge/AppKitImages.h"
#include "fw/DialogRequest.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVAppleScript.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"
#include "platform/MusicPlayer.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include <QIcon>
#include <QPixmap>
#include <QStyle>

namespace {

const QString kMusicPlayerStateScript = QStringLiteral("tell application \"Music\" to get player state");
const QString kAutomationSettingsURL =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation");

// Answers the statement that asks Music for its player state from the Mac's Music, and
// hands every other statement to the runner it was installed over.
class settingUI5MusicScriptRunner {
public:
    explicit settingUI5MusicScriptRunner(KIV::AppleScriptRunner next) : next_(std::move(next)) {}

    KIV::AppleScriptResult operator()(const QString& source) const
    {
        if (source.trimmed() != kMusicPlayerStateScript)
            return next_ ? next_(source) : KIV::runShellScriptStatement(source);
        platform::MusicPlayer::State state = platform::MusicPlayer::State::Stopped;
        const int code = platform::musicPlayer().playerState(state);
        if (code != 0)
            return {false, code, QStringLiteral("Music answered with the error %1.").arg(code)};
        return {true, 0, musicPlayerStateName(state)};
    }

private:
    static QString musicPlayerStateName(platform::MusicPlayer::State state)
    {
        switch (state) {
        case platform::MusicPlayer::State::Playing:
            return QStringLiteral("playing");
        case platform::MusicPlayer::State::Paused:
            return QStringLiteral("paused");
        case platform::MusicPlayer::State::FastForwarding:
            return QStringLiteral("fast forwarding");
        case platform::MusicPlayer::State::Rewinding:
            return QStringLiteral("rewinding");
        case platform::MusicPlayer::State::Stopped:
            break;
        }
        return QStringLiteral("stopped");
    }

    KIV::AppleScriptRunner next_;
};

// The system settings pages have no counterpart on this desktop: the request is logged.
void openSystemSettingsPage(const QString& url)
{
    KIV::log(QStringLiteral("settingUI5.button_appleMusicAuthorize_Action no system settings page to open for ") + url);
}

// Explains how to give the permission and offers the page where it is given.
void explainMusicRefusal()
{
    const QString appName = KIV::infoLocalizedAppName(kit::application());
    fw::DialogRequest request;
    request.message = appName + QStringLiteral(" is not Authorized to control Apple Music");
    request.explanation = QStringLiteral("Apple Music cannot be paused by ") + appName +
                          QStringLiteral(" or resumed, to correct this ") +
                          QStringLiteral("please open \"System Preferences\", select \"Security\", select "
                                         "\"Automation\", find ") +
                          appName +
                          QStringLiteral(" and select \"Music\". Once done, come back to \"Nocturo\" and click on "
                                         "\"Authorize\" again.");
    request.icon = fw::DialogIcon::Caution;
    request.actionCaption = QStringLiteral("Open System Preferences");
    request.cancelCaption = fw::DialogRequest::kCancel;
    if (KIV::runDialog(request).button == fw::DialogButton::Action)
        openSystemSettingsPage(kAutomationSettingsURL);
}

// The outcome on the button: granted or refused. Where the desktop has neither the
// symbol nor the image, the style's own icons say the same.
QIcon musicAuthorizationIcon(const QWidget& button, bool granted)
{
    ns::Ref<ns::Image> image;
    if (KIV::operatingSystemisAtLeastBigSur)
        image = AppKit::systemSymbol(granted ? QStringLiteral("checkmark.circle") : QStringLiteral("xmark.shield"));
    if (!image)
        image = AppKit::NSImage_withName(granted ? QStringLiteral("NSMenuItemSelection") : QStringLiteral("NSError"));
    if (image && !image->image().isNull())
        return QIcon(QPixmap::fromImage(image->image()));
    return button.style()->standardIcon(granted ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxCritical);
}

}

void settingUI5::installMusicScriptRunner()
{
    KIV::AppleScriptRunner current = KIV::setAppleScriptRunner({});
    if (current.target<settingUI5MusicScriptRunner>()) {
        KIV::setAppleScriptRunner(std::move(current));
        return;
    }
    KIV::setAppleScriptRunner(settingUI5MusicScriptRunner(std::move(current)));
}

void settingUI5::button_appleMusicAuthorize_Action(fw::PushButton& control)
{
    QString answer;
    const int code = KIV::appleScriptExecute(kMusicPlayerStateScript, answer);
    const bool granted = code == 0;
    if (code == platform::MusicPlayer::kNotAuthorized)
        explainMusicRefusal();

    // The outcome stands left of the caption.
    control.setIcon(musicAuthorizationIcon(control, granted));

    dozoveDararOdazuvazod::setAppleMusicHasAuthorization(granted);
    if (settingUI5Controls::sleepValue* music = sleepValue(2))
        music->setEnabled(true);
}
