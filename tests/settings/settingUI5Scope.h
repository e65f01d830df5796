#pragma once
// What a test of the power settings editor sets up around it: one temporary home for the
// binary (the simulated Mac lives in it), standard user defaults of its own, an English
// locale, dialogs through the dialog host, no animations, a quiet notification centre and
// an application whose battery and capabilities the test chooses. It closes every window
// it left open and puts everything back when it ends.
#include "bridge/messaging/klNotificationCenter.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/Window.h"
#include "history/window/historyApplication.h"
#include "kit/KIVDialogs.h"
#include "kit/ui/KIVAppearance.h"
#include "settings/settingUI5.h"
#include "support/StandardDefaultsScope.h"
#include "support/TempHome.h"
#include "support/OpenWindows.h"

#include <QList>
#include <QLocale>
#include <QPointer>

// The application as the editor asks it: a battery or none, and the capability bits.
class settingUI5TestApplication : public historyApplication {
public:
    bool hasBattery() const override { return battery; }
    uint8_t APICheckResults() const override { return apiCheckResults; }

    bool battery = true;
    uint8_t apiCheckResults = 3;
};

inline testsupport::TempHome& settingUI5TestHome()
{
    static testsupport::TempHome home;
    return home;
}

class settingUI5Scope {
public:
    settingUI5Scope()
    {
        settingUI5TestHome();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        klNotificationCenter::resetForTesting();
        previousRunner_ =
            KIV::setDialogRunner([](const fw::DialogRequest& request) { return fw::DialogHost::run(request); });
        KIV::DesktopSettings::instance().setAnimationsEnabled(false);
        historyApplication::install(&application);
    }
    ~settingUI5Scope()
    {
        testsupport::deleteOpenWindows();
        historyApplication::install(nullptr);
        KIV::DesktopSettings::instance().setAnimationsEnabled(std::nullopt);
        klNotificationCenter::resetForTesting();
        KIV::setDialogRunner(previousRunner_);
        QLocale::setDefault(QLocale::c());
    }
    settingUI5Scope(const settingUI5Scope&) = delete;
    settingUI5Scope& operator=(const settingUI5Scope&) = delete;

    // A new editor, its Open run, still hidden.
    settingUI5& openEditor() { return *fw::Window::create<settingUI5>(); }

    settingUI5TestApplication application;
    testsupport::StandardDefaultsScope userDefaults;

private:
    KIV::DialogRunner previousRunner_;
};
