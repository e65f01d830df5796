#pragma once
// What a test of the preferences window sets up around it: a temporary home (the
// simulated Mac and the support folder live in it), standard user defaults of its own,
// an English locale, scripted dialogs, a manual clock, no animations unless the test turns them on, no
// Option key, a quiet notification centre and an application that holds the test's
// tracker and counts the main windows it is asked to show. It closes every window it
// left open and puts everything back when it ends.
#include "bridge/messaging/klNotificationCenter.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "fw/Scheduler.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/Window.h"
#include "history/window/historyApplication.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "preferences/preferencesApplication.h"
#include "preferences/preferencesWindow.h"
#include "support/StandardDefaultsScope.h"
#include "support/TempHome.h"
#include "tracking/nocturoDatabase.h"
#include "tracking/sleepTracker.h"
#include "support/OpenWindows.h"

#include <QList>
#include <QLocale>
#include <QPointer>

#include <utility>

class preferencesTestApplication : public historyApplication, public preferencesApplication {
public:
    nocturoDatabase* trackerDatabase() const override
    {
        return tracker() && tracker()->database() && tracker()->database()->IsConnected() ? tracker()->database()
                                                                                          : nullptr;
    }
    sleepTracker* historyTracker() const override { return tracker().get(); }
    void showMainWindow() override { ++mainWindowsShown; }

    int mainWindowsShown = 0;
};

inline testsupport::TempHome& preferencesTestHome()
{
    static testsupport::TempHome home;
    return home;
}

class preferencesScope {
public:
    preferencesScope()
    {
        preferencesTestHome();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        klNotificationCenter::resetForTesting();
        previousRunner_ =
            KIV::setDialogRunner([](const fw::DialogRequest& request) { return fw::DialogHost::run(request); });
        KIV::DesktopSettings::instance().setAnimationsEnabled(false);
        preferencesWindow::setOptionKeyForTesting([this] { return optionKey; });
        NCWindowBackgroundManager::mode = 0;
        // The simulated Mac's macOS 14, whose toolbars take symbol images.
        bigSur_ = std::exchange(KIV::operatingSystemisAtLeastBigSur, true);
        historyApplication::install(&application);
        preferencesApplication::install(&application);
    }
    ~preferencesScope()
    {
        testsupport::deleteOpenWindows();
        application.setTracker(nullptr);
        preferencesApplication::install(nullptr);
        historyApplication::install(nullptr);
        preferencesWindow::setOptionKeyForTesting({});
        KIV::operatingSystemisAtLeastBigSur = bigSur_;
        NCWindowBackgroundManager::mode = 0;
        KIV::DesktopSettings::instance().setAnimationsEnabled(std::nullopt);
        klNotificationCenter::resetForTesting();
        KIV::setDialogRunner(previousRunner_);
        QLocale::setDefault(QLocale::c());
    }
    preferencesScope(const preferencesScope&) = delete;
    preferencesScope& operator=(const preferencesScope&) = delete;

    // A new window, its Open run, still hidden.
    preferencesWindow& openWindow() { return *fw::Window::create<preferencesWindow>(); }

    fw::ManualClock clock;
    preferencesTestApplication application;
    testsupport::StandardDefaultsScope userDefaults;
    fw::ScriptedDialogs dialogs;
    bool optionKey = false;

private:
    KIV::DialogRunner previousRunner_;
    bool bigSur_ = false;
};
