#pragma once
// What a test of history windows sets up around them: the canvas delegates, an English
// locale, a quiet notification centre, dialogs through the dialog host, standard user
// defaults of its own, no animations, a fixed now and the given application. It closes
// every window it left open and puts everything back when it ends.
#include "bridge/messaging/klNotificationCenter.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "fw/Date.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/Window.h"
#include "history/window/historyApplication.h"
#include "kit/KIVDialogs.h"
#include "kit/ui/KIVAppearance.h"
#include "support/HistoryFixture.h"
#include "support/StandardDefaultsScope.h"
#include "support/OpenWindows.h"

#include <QList>
#include <QLocale>
#include <QPointer>

class historyWindowScope {
public:
    historyWindowScope(historyApplication& application, const fw::Date& now)
    {
        HostCanvasDelegates::init();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        klNotificationCenter::resetForTesting();
        previousRunner_ =
            KIV::setDialogRunner([](const fw::DialogRequest& request) { return fw::DialogHost::run(request); });
        // Windows close at once instead of fading out.
        KIV::DesktopSettings::instance().setAnimationsEnabled(false);
        const qint64 nowMilliseconds = qint64(now.unixSeconds()) * 1000;
        fw::Date::setNowProvider([nowMilliseconds] { return nowMilliseconds; });
        historyApplication::install(&application);
    }
    ~historyWindowScope()
    {
        testsupport::deleteOpenWindows();
        historyApplication::install(nullptr);
        KIV::DesktopSettings::instance().setAnimationsEnabled(std::nullopt);
        klNotificationCenter::resetForTesting();
        fw::Date::setNowProvider({});
        KIV::setDialogRunner(previousRunner_);
        QLocale::setDefault(QLocale::c());
    }
    historyWindowScope(const historyWindowScope&) = delete;
    historyWindowScope& operator=(const historyWindowScope&) = delete;

    testsupport::StandardDefaultsScope userDefaults;

private:
    KIV::DialogRunner previousRunner_;
};

// Fourteen dense nights of June 2024: sleeps with dark wakes, long wakes worth a look,
// naps and notes.
inline void addDenseHistory(testsupport::HistoryFixture& history)
{
    for (int day = 1; day <= 14; ++day) {
        const QString uuid = history.addSleep(fw::Date(2024, 6, day, 23, 10, 0), fw::Date(2024, 6, day + 1, 6, 50, 0));
        for (int hour = 0; hour < 6; ++hour)
            history.addDarkWake(uuid, fw::Date(2024, 6, day + 1, hour, 20, 0), fw::Date(2024, 6, day + 1, hour, 23, 0),
                                QStringLiteral("RTC"));
        if (day % 4 == 0)
            history.addDarkWake(uuid, fw::Date(2024, 6, day + 1, 3, 30, 0), fw::Date(2024, 6, day + 1, 4, 15, 0),
                                QStringLiteral("EC.LidOpen"));
        if (day % 3 == 0)
            history.addSleep(fw::Date(2024, 6, day, 13, 30, 0), fw::Date(2024, 6, day, 15, 0, 0));
        if (day % 5 == 0)
            history.addNote(fw::Date(2024, 6, day, 10, 0, 0), QStringLiteral("note %1").arg(day));
    }
    history.database().dataVersion = 11;
}
