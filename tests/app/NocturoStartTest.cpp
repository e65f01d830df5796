/*
 * Runs the program's start routine inside the test process and checks what it leaves behind. The
 * first test checks the application's identity, that the history database is created in the
 * temporary home, and that the main window comes up with a welcome sheet; it saves a screenshot
 * and checks that closing the window leaves no open windows. The second test fakes a sleep and a
 * wake, quits before the sleep is completed, and then reads the history database to check that the
 * sleep was stored with its analysis. Each test sets global overrides such as the main bundle root
 * before starting and clears them at its end.
 */
#include "about/splashScreen.h"
#include "bridge/nsSystem.h"
#include "fw/ui/Application.h"
#include "fw/ui/Window.h"
#include "fw/Database.h"
#include "fw/UserDefaults.h"
#include "history/window/historyApplication.h"
#include "kit/KIVFolders.h"
#include "outreach/joinMailingListWindow.h"
#include "platform/FakeMac.h"
#include "platform/RunningApplications.h"
#include "platform/SystemPreferences.h"
#include "platform/WorkspaceNotifications.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// From app/main.cpp.
std::unique_ptr<fw::Application> startNocturo();

namespace {

TEST(Nocturo, StartsWithItsIdentityAndOneWindowAndClosesCleanly)
{
    testsupport::TempHome home;
    // No update check: it would open its hidden window and reach for the network.
    fw::UserDefaults(fw::UserDefaults::applicationDomain())
        .setObject(QVariantMap{{QStringLiteral("frequency"), 4}}, QStringLiteral("KUUpdateEngineV9"));
    // Nor the mailing-list window's web view.
    joinMailingListWindow::setHasInteracted(true);
    ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
    // The start routine is defined in the program's main source; the application it returns must
    // be the global instance, as checked below.
    const std::unique_ptr<fw::Application> application = startNocturo();
    EXPECT_TRUE(QFile::exists(home.path() + "/.local/share/com.kelvane.nocturo/sleepHistory.sqlite"))
        << "the sleep tracker keeps its history in the application's support folder";
    EXPECT_EQ(fw::Application::instance(), application.get());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Nocturo"));
    EXPECT_EQ(QCoreApplication::organizationDomain(), QStringLiteral("kelvane.com"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("com.kelvane.nocturo"));

    // The main window, and on this first run the welcome window as its sheet.
    const QList<fw::Window*> windows = fw::Window::openWindows();
    // Exactly two windows are expected: the main window first, then the welcome window parented to
    // it.
    ASSERT_EQ(windows.size(), 2);
    // A QPointer lets the test see the window being deleted after close without keeping a dangling
    // pointer.
    QPointer<fw::Window> window = windows.front();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Nocturo"));
    const auto* welcome = qobject_cast<const splashScreen*>(windows.back());
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->parentWidget(), window.data());
    EXPECT_TRUE(welcome->askToSkip);
    // From the Help menu a new one comes whose Close does not ask.
    ASSERT_TRUE(historyApplication::current().showSkippableWelcomeWindow(*window));
    const auto* fromMenu = qobject_cast<const splashScreen*>(fw::Window::openWindows().back());
    ASSERT_TRUE(fromMenu && fromMenu != welcome);
    EXPECT_EQ(fromMenu->parentWidget(), window.data());
    EXPECT_FALSE(fromMenu->askToSkip);
    // The main window is shown once the start-up's event has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));

    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/nocturo-start.png")));

    // The history window fades out before it goes.
    window->close();
    // Deferred deletes are flushed by hand on each poll, because the window is deleted later
    // rather than at close; the QPointer turns null once the window is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
    EXPECT_TRUE(fw::Window::openWindows().isEmpty());
    // Clears the bundle root so that later tests do not see the staged folder.
    ns::Bundle::setMainBundleRoot(QString());
}

}

namespace {

TEST(Nocturo, QuittingStoresTheSleepItHasNotCompletedYet)
{
    testsupport::TempHome home;
    KIV::resetFoldersForTesting();
    platform::FakeMac mac;
    platform::MemorySystemPreferences preferences;
    platform::setSystemPreferencesOverride(&preferences);
    platform::setRunningApplicationsOverride(std::vector<platform::RunningApplicationInfo>{});
    ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
    std::unique_ptr<fw::Application> application = startNocturo();

    platform::WorkspaceNotifications::shared().post(platform::kWillSleepNotification);
    // Moves the fake clock forward 3600 × 1000 ms, which is one hour, between the sleep and wake
    // notifications.
    mac.advance(3600 * 1000);
    platform::WorkspaceNotifications::shared().post(platform::kDidWakeNotification);
    QTest::qWait(100);
    // The sleep is completed three seconds after its wake; the program quits before.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    // The application is destroyed before the overrides are removed, and the database is opened
    // only afterwards, so the query reads what the program wrote when it quit.
    application.reset();
    platform::setRunningApplicationsOverride(std::nullopt);
    platform::setSystemPreferencesOverride(nullptr);
    ns::Bundle::setMainBundleRoot(QString());
    KIV::resetFoldersForTesting();

    fw::Database history;
    history.setDatabaseFile(home.path() + "/.local/share/com.kelvane.nocturo/sleepHistory.sqlite");
    ASSERT_TRUE(history.Connect());
    // Joins events to sessions and sleepSessions by session UUID and keeps only events of type 2
    // with value '0'; exactly one such sleep is expected, with its end, log and dark-wake count
    // filled in.
    fw::RowSet sleep = history.SelectSQL(
        "SELECT sessions.endTotalSeconds, sessions.log, sleepSessions.darkWakeCount FROM events JOIN sessions ON "
        "sessions.UUID = events.sessionUUID JOIN sleepSessions ON sleepSessions.UUID = events.sessionUUID WHERE "
        "events.type = 2 AND events.value = '0'");
    ASSERT_EQ(sleep.RowCount(), 1);
    EXPECT_FALSE(sleep.Column("endTotalSeconds").IsNull());
    EXPECT_FALSE(sleep.Column("log").IsNull());
    EXPECT_FALSE(sleep.Column("darkWakeCount").IsNull()) << "analysed before the history closed";
}

}
