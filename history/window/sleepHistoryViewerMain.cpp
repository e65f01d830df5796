// How a history window becomes the main window, and what every history window does on
// its own events.
#include "history/window/sleepHistoryViewer.h"

#include "bridge/Foundation.h"
#include "bridge/folderitemReference.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "controls/animation/NSWindowCloseAnimation.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "controls/integration/NSScrollView.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/SegmentedButton.h"
#include "history/window/historyApplication.h"
#include "history/window/sleepHistoryToolbar.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVInfo.h"

#include <QWidgetAction>

namespace {

const QString kMainWindowErrorContext = QStringLiteral("sleepHistoryViewer.makeMainWindow");
const QString kMainWindowErrorMessage = QStringLiteral("Unable to show the main window");
const QString kNoTrackerExplanation =
    QStringLiteral("There is no active sleep tracker to connect to, this should never happen");
const QString kNoCalendarExplanation =
    QStringLiteral("The calendar object is NIL, which should never happen. Please restart Nocturo");
const QString kWelcomeErrorMessage = QStringLiteral("Unable to show the welcome window");
const QString kWelcomeErrorExplanation = QStringLiteral("The welcome window is NIL, which should never happen.");

ns::UserDefaults& historyWindowDefaults()
{
    return Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                               : *ns::UserDefaults::standardUserDefaults();
}

}

const QStringList& sleepHistoryViewer::openNotificationNames()
{
    // Built once, on the first call, and shared by every history window: Open passes this list to
    // klNotificationCenter::listen, so every history window, main or document, hears these names.
    static const QStringList names{
        QStringLiteral("sleepHistoryViewer.sidebar-updateSelectedItem"),
        QStringLiteral("infoPanelWakeReasonView.showOriginalReasons-changed"),
        QStringLiteral("sleepHistoryViewer.calendarView-needsRefreshing"),
        QStringLiteral("kCFLocaleCurrentLocaleDidChangeNotification"),
        QStringLiteral("nocturo.calendarViewLTR.viewModeChanged"),
        QStringLiteral("nocturo.note.written"),
        QStringLiteral("NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification"),
    };
    return names;
}

const QStringList& sleepHistoryViewer::mainWindowNotificationNames()
{
    // Only makeMainWindow listens to these two names, so the progress show and hide notifications
    // reach the main window alone.
    static const QStringList names{QStringLiteral("asyncProgressView.show"), QStringLiteral("asyncProgressView.hide")};
    return names;
}

// The tracker is checked before the calendar; on either failure an error box shows and the method
// returns before the title, database or toolbar are touched.
void sleepHistoryViewer::makeMainWindow()
{
    historyApplication& app = historyApplication::current();
    if (!app.hasTracker()) {
        KIV::msgBoxError(kMainWindowErrorMessage, kNoTrackerExplanation, kMainWindowErrorContext);
        return;
    }
    calendarViewLTR* calendar = calendarView1();
    if (!calendar) {
        KIV::msgBoxError(kMainWindowErrorMessage, kNoCalendarExplanation, kMainWindowErrorContext);
        return;
    }
    setWindowTitle(KIV::infoLocalizedAppName(kit::application()));
    calendar->database = app.trackerDatabase();
    calendar->isMacBook = app.hasBattery();
    // The list must be loaded here, because hasItems below is read straight after it.
    updateList();
    if (settingsButton())
        placeInToolbar(*settingsButton(), QStringLiteral("settings"));
    if (checkButton())
        placeInToolbar(*checkButton(), QStringLiteral("checkButton"));
    klNotificationCenter::listen(this, mainWindowNotificationNames());

    ns::UserDefaults& defaults = historyWindowDefaults();
    // The welcome window appears only for an empty history and only once, because the flag is set
    // even when showing the window failed.
    if (!calendar->hasItems() && !defaults.boolForKey(kHasSeenWelcomeWindowKey)) {
        if (!app.showWelcomeWindow(*this))
            KIV::msgBoxError(kWelcomeErrorMessage, kWelcomeErrorExplanation, kMainWindowErrorContext);
        defaults.setBool(true, kHasSeenWelcomeWindowKey);
    }
    // A record already selected keeps the record info panel; only without a selection does the
    // sidebar switch to the overview.
    if (!calendar->selectedItem())
        overviewShow();
}

void sleepHistoryViewer::Open()
{
    // The desktop has no layer backing, window animation behaviours or window tabs, so
    // those settings have nothing to change here.
    NSWindowDelegates::registerDelegateForWindow(this, this);
    if (currentButton())
        placeInToolbar(*currentButton(), QStringLiteral("currentView"));
    // When scroll bars take room of their own rather than floating over the content, the panels
    // are given 285 points of the sidebar's 300.
    if (!NSScrollView::overlaysContent())
        setPanelWidths(285);
    if (helpButton())
        placeInToolbar(*helpButton(), QStringLiteral("help"));
    // Items that hold no control of this window show nothing, as a view item without its
    // view does.
    if (sleepHistoryToolbar* toolbar = toolie()) {
        // Only a QWidgetAction can carry a control, so every other item of the toolbar is hidden.
        for (QAction* item : toolbar->actions()) {
            if (!qobject_cast<QWidgetAction*>(item))
                item->setVisible(false);
        }
    }
    // Growing by one point and shrinking back leaves the size unchanged but sends two resize
    // events, after the toolbar items have been placed and hidden.
    resize(width(), height() + 1);
    resize(width(), height() - 1);
    // Listening starts last, once the controls are in place.
    klNotificationCenter::listen(this, openNotificationNames());
}

void sleepHistoryViewer::Activate()
{
    if (mfile) {
        // The title changes only while the reference still finds the file, and only when its name
        // differs from the current title, for example after the file was renamed.
        if (const std::optional<QFileInfo> file = mfile->folderitemValue()) {
            const QString name = mfile->displayName();
            if (name != windowTitle())
                setWindowTitle(name);
        }
    }
    historyApplication& app = historyApplication::current();
    // Activating the main window clears the count of bad sleeps, and sets it only when it is above
    // zero.
    if (app.mainWindow() == this && app.badSleeps() > 0)
        app.setBadSleeps(0);
    update();
}

void sleepHistoryViewer::Deactivate()
{
    update();
}

bool sleepHistoryViewer::CancelClose(bool appQuitting)
{
    NSWindowCloseAnimation* fade = closeAnimation();
    // Returning true cancels this close while the fade runs; when the application quits, or there
    // is no animation, or it declines, the window closes at once.
    if (!appQuitting && fade && fade->shouldAnimate()) {
        fade->animate();
        return true;
    }
    return false;
}

void sleepHistoryViewer::Close()
{
    // Undoes Open's delegate registration and its listening, so a closed window receives neither.
    NSWindowDelegates::unregisterWindow(this);
    klNotificationCenter::stopListening(this);
}

void sleepHistoryViewer::ScaleFactorChanged()
{
    // Icons are redrawn for the new scale; nothing happens without a calendar.
    if (calendarViewLTR* calendar = calendarView1())
        calendar->updateIcons();
}

void sleepHistoryViewer::Paint(fw::Graphics& g, const fw::PaintAreas&)
{
    // The background is drawn only when the manager's mode is above zero and the window has a
    // manager.
    if (NCWindowBackgroundManager::mode > 0 && NCWBM())
        NCWBM()->drawWindowBackground(*this, g);
}
