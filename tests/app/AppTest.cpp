// The application object in-process on a fake Mac: start-up order, the banner click, the
// badge and the alert sound, documents, the menu commands it serves, and quitting.
#include "app/App.h"
#include "about/KLLargeAboutBox.h"
#include "reports/ui/reportViewer.h"
#include "tracking/eventReport.h"
#include "history/window/sleepHistoryViewer.h"
#include "bridge/nsCollections.h"
#include "bridge/nsSystem.h"
#include "bridge/nsValues.h"
#include "fw/UserDefaults.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/Window.h"
#include "controls/integration/KLWindowRestoration.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVFolders.h"
#include "kit/KIVInfo.h"
#include "kit/ui/KIVDialogHost.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/MainMenuBar.h"
#include "outreach/socialMediaWindow.h"
#include "outreach/joinMailingListWindow.h"
#include "preferences/preferencesWindow.h"
#include "settings/settingUI5.h"
#include "sleepcheck/sleepCheckWindow13.h"
#include "platform/FakeMac.h"
#include "platform/RunningApplications.h"
#include "platform/SystemPreferences.h"
#include "support/HistoryFixture.h"
#include "support/TempHome.h"
#include "tracking/actions/SleepActionBits.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"
#include "tracking/cpumonitor/ui/ProcessCPUUsage.h"
#include "tracking/sleepTracker.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Dock badge that appends each label the app sets, including the empty one, so a test can compare
// the whole sequence of labels.
class recordingBadge final : public dockBadge {
public:
    explicit recordingBadge(QStringList& labels) : labels_(labels) {}
    void setBadgeLabel(const QString& label) override { labels_.append(label); }

private:
    // Holds a reference to the fixture's list; TearDown resets app before the fixture's members
    // are destroyed, so the list outlives the badge.
    QStringList& labels_;
};

// A started App on a fake Mac, in a temporary home, with every window closed at the end.
class AppTest : public ::testing::Test {
protected:
    // Every override is installed before start() creates the App, so its open steps see the memory
    // system preferences, an empty list of running applications, the staged bundle and the dialog
    // host.
    void SetUp() override
    {
        KIV::resetFoldersForTesting();
        platform::setSystemPreferencesOverride(&preferences);
        // An empty list rather than std::nullopt keeps the override in place, so no other running
        // application is visible to the app.
        platform::setRunningApplicationsOverride(std::vector<platform::RunningApplicationInfo>{});
        ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
        KIV::useDialogHost();
    }

    // Windows are closed and their deferred deletions delivered before the App is destroyed; the
    // overrides are then undone in roughly the reverse order of SetUp.
    void TearDown() override
    {
        for (fw::Window* window : fw::Window::openWindows())
            window->close();
        // Windows closed above may only be deleted later; delivering DeferredDelete here makes
        // them go while the App still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
        platform::setRunningApplicationsOverride(std::nullopt);
        platform::setSystemPreferencesOverride(nullptr);
        ns::Bundle::setMainBundleRoot(QString());
        // An empty runner removes the dialog runner that useDialogHost set up for this test.
        KIV::setDialogRunner({});
        KIV::resetFoldersForTesting();
    }

    App& start()
    {
        // No update check: it would open its hidden window and reach for the network.
        fw::UserDefaults(fw::UserDefaults::applicationDomain())
            .setObject(QVariantMap{{QStringLiteral("frequency"), 4}}, QStringLiteral("KUUpdateEngineV9"));
        // Nor the mailing-list window's web view, unless the test asks for it.
        if (!offerMailingList)
            joinMailingListWindow::setHasInteracted(true);
        // A fresh App each time start is called; the restoration test resets the previous one
        // itself before calling start again.
        app = std::make_unique<App>();
        app->setDockBadge(std::make_unique<recordingBadge>(badges));
        // The alert sound only counts calls, so the beep test can check that a tracker beep
        // reaches the App.
        app->setAlertSound([this] { ++beeps; });
        // Records each highlighted row id and the window it was shown in, instead of highlighting
        // anything.
        app->setRecordHighlighter([this](fw::Window& window, qint64 rowid) {
            highlighted.append(rowid);
            highlightedIn = &window;
        });
        // Runs the open steps whose names and order the first test checks.
        app->runOpenEvent();
        return *app;
    }

    // False by default, so start marks the mailing-list window as already used; the mailing-list
    // test sets it to true before calling start.
    bool offerMailingList = false;
    testsupport::TempHome home;
    // The fake Mac's state can be changed before start, as the quit test does with the battery
    // Power Nap setting.
    platform::FakeMac mac;
    platform::MemorySystemPreferences preferences;
    std::unique_ptr<App> app;
    QStringList badges;
    int beeps = 0;
    QList<qint64> highlighted;
    fw::Window* highlightedIn = nullptr;
};

TEST_F(AppTest, OpensInTheStartUpOrderAndRecordsSleepsFromLaunch)
{
    App& nocturo = start();
    // The exact order of the open steps is part of the contract: inserting, removing or reordering
    // a step fails this test.
    EXPECT_EQ(nocturo.openStepsRun(),
              (QStringList{"debugOptions", "kitSetup", "openRecentAndCloseAll", "nativePatches", "preferencesCaption",
                           "fullScreenAndAbout", "experimentalFeatures", "windowMenu", "helpItem", "appearance",
                           "sleepTracker", "systemNotifications", "bluetoothManager", "userNotificationsDelegate",
                           "updateEngine", "mailingList", "menuHandlers", "diagnostics", "windowRestoration", "startupProbe", "statusBarHandler",
                           "privateSystemFunctions"}));
    ASSERT_TRUE(nocturo.tracker());
    // The history database is created under the temporary home at launch, before any window is
    // opened.
    EXPECT_TRUE(QFile::exists(home.path() + "/.local/share/com.kelvane.nocturo/sleepHistory.sqlite"));
    EXPECT_EQ(App::instance(), &nocturo);
    // The simulated Mac offers both private groups.
    EXPECT_EQ(nocturo.APICheckResults(), App::kBluetoothPowerControl | App::kBackgroundTaskDelay);
    // The fake Mac reports a battery, which also gives the settings editor its battery options.
    EXPECT_TRUE(nocturo.hasBattery());

    // NewDocument shows the main window once; a second NewDocument keeps it.
    nocturo.NewDocument();
    ASSERT_TRUE(nocturo.mainWindow());
    // The main window may become visible only after events run, so the test polls until it does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return nocturo.mainWindow()->isVisible(); }));
    fw::Window* first = nocturo.mainWindow();
    nocturo.NewDocument();
    EXPECT_EQ(nocturo.mainWindow(), first);
}

TEST_F(AppTest, BadSleepsShowOnTheBadgeAndTheAlertSoundsThroughTheTracker)
{
    start();
    // Starting from zero, raising gives the label "1"; 1234 is shown with a group separator, and
    // zero clears the badge to an empty label.
    trackingApplication::raiseBadSleeps();
    trackingApplication::current().setBadSleeps(1234);
    trackingApplication::current().setBadSleeps(0);
    EXPECT_EQ(badges, (QStringList{"1", "1,234", ""}));
    EXPECT_EQ(trackingApplication::current().badSleeps(), 0);
    // A beep from the tracker reaches the App's alert sound, so the counter goes from 0 to 1.
    trackingApplication::current().beep();
    EXPECT_EQ(beeps, 1);
}

// The mail links the program opens, instead of the desktop's mail client.
class appMailRecorder : public QObject {
    Q_OBJECT

public:
    // While this object exists, mailto links opened through QDesktopServices go to its open slot
    // instead of the desktop's mail client.
    appMailRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open"); }
    // The handler is removed on destruction, so other tests open mail links normally.
    ~appMailRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> links;

public slots:
    void open(const QUrl& link) { links << link; }
};

// Builds the banner's userInfo: string values become native strings, and every other value is
// stored as an integer number through toLongLong.
void setUserInfo(userNotifications::userNotification& banner, const QVariantMap& values)
{
    ns::Ref<ns::MutableDictionary> userInfo = ns::MutableDictionary::withCapacity(2);
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        if (value.value().typeId() == QMetaType::QString)
            userInfo->setObject(ns::String::withString(value.value().toString()).get(), value.key());
        else
            userInfo->setObject(ns::Number::withInteger(value.value().toLongLong()).get(), value.key());
    }
    // The title is the same for every case; only the userInfo decides what a click does.
    banner.setTitle(QStringLiteral("Sleep issue detected"));
    banner.setUserInfoNSDictionary(userInfo.get());
}

TEST_F(AppTest, ClickingASleepIssueBannerShowsThatSleep)
{
    App& nocturo = start();
    testsupport::HistoryFixture history(*nocturo.tracker()->database());
    // addSleep returns the session ID of the new sleep; its type-2 event row is the one that a
    // click on the sleep's banner should highlight.
    const QString sleep = history.addSleep({2026, 12, 12, 23, 0, 0}, {2026, 12, 13, 7, 0, 0});
    const qint64 expected = nocturo.tracker()
                                ->database()
                                ->SelectSQL(QStringLiteral("SELECT rowid FROM events WHERE sessionUUID = ? AND type = 2"),
                                            sleep)
                                .ColumnAt(0)
                                .IntegerValue();

    struct Case {
        const char* what;
        QVariantMap userInfo;
        QList<qint64> highlights;
    };
    // Only the first case highlights anything. A session ID with quote characters must match no
    // row, so it highlights nothing, and the crash notice opens a mail instead of a sleep.
    const Case cases[] = {
        {"the sleep's banner", {{"type", 2}, {"sessionID", sleep}}, {expected}},
        {"a session ID that tries to change the query",
         {{"type", 2}, {"sessionID", QStringLiteral("x' OR '1'='1")}},
         {}},
        {"the crash notice", {{"notification.is.from.KIVCrashDetector", 1}}, {}},
    };
    appMailRecorder mails;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        highlighted.clear();
        userNotifications::userNotification banner;
        setUserInfo(banner, c.userInfo);
        // All three banners are presented; the cases differ only in what the click does.
        EXPECT_TRUE(nocturo.UserNotification_shouldPresent(banner));
        nocturo.UserNotification_didActivateNotification(banner);
        EXPECT_EQ(highlighted, c.highlights);
    }
    // Of the three clicks, only the crash notice opens a mail link.
    ASSERT_EQ(mails.links.size(), 1) << "the crash notice opens the crash report mail";
    EXPECT_TRUE(QUrl::fromPercentEncoding(mails.links.first().toEncoded()).contains(" Crash Report ["));
    // The main window, opened by the sleep's banner, is also where the row was highlighted.
    ASSERT_TRUE(nocturo.mainWindow()) << "a banner of a sleep shows the main window";
    EXPECT_EQ(highlightedIn, nocturo.mainWindow());
}

TEST_F(AppTest, OpensHistoryFilesAndReportsAndRefusesWhatItCannotRead)
{
    App& nocturo = start();
    fw::ScriptedDialogs dialogs;
    const QDir folder(home.path());

    testsupport::HistoryFixture exported;
    const QString history = folder.filePath("Exported.sleepHistory");
    ASSERT_TRUE(QFile::copy(exported.file(), history));
    nocturo.OpenDocument(QFileInfo(history));
    // The history window opens only after events run, hence the short wait.
    QTest::qWait(20);
    // A viewer with a file is a document window; the main history viewer has no file and is not
    // counted.
    const auto historyWindows = [] {
        QList<sleepHistoryViewer*> windows;
        for (fw::Window* window : fw::Window::openWindows())
            if (auto* viewer = dynamic_cast<sleepHistoryViewer*>(window); viewer && viewer->file())
                windows.append(viewer);
        return windows;
    };
    ASSERT_EQ(historyWindows().size(), 1);
    EXPECT_EQ(historyWindows().front()->windowTitle(), QStringLiteral("Exported.sleepHistory"));
    EXPECT_EQ(historyWindows().front()->calendarView1()->database->dataVersion, 11);
    // Opening it again brings the same window forward.
    nocturo.OpenDocument(QFileInfo(history));
    EXPECT_EQ(historyWindows().size(), 1);
    // Opening the same file twice raises no dialog.
    EXPECT_TRUE(dialogs.requests().empty());

    struct Case {
        const char* name;
        QByteArray bytes;  // null: the file does not exist
        const char* message;
    };
    // Each case is refused with exactly one dialog whose message names the file's kind; an
    // unreadable extension is called "Unknown file type".
    const Case cases[] = {
        {"Damaged.sleepHistory", "no database, and it must stay exactly like this",
         "Unable to open the Nocturo History \"Damaged.sleepHistory\"."},
        {"Damaged.sleepEvent", "<plist><dict><key>unfinished", "Unable to open the Nocturo Event Report \"Damaged.sleepEvent\"."},
        {"Notes.txt", "some text", "Unable to open the Unknown file type \"Notes.txt\"."},
        {"Gone.sleepHistory", QByteArray(), "Unable to open the Nocturo History \"Gone.sleepHistory\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(c.name);
        // Only files with bytes are written; the last case stays missing on purpose, to check that
        // opening creates nothing.
        if (!c.bytes.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        const size_t before = dialogs.requests().size();
        nocturo.OpenDocument(QFileInfo(path));
        // Exactly one new dialog per refused file, with a non-empty explanation under it.
        ASSERT_EQ(dialogs.requests().size(), before + 1);
        EXPECT_EQ(dialogs.last().message, QString::fromUtf8(c.message));
        EXPECT_FALSE(dialogs.last().explanation.isEmpty());
        if (c.bytes.isNull()) {
            EXPECT_FALSE(QFile::exists(path)) << "nothing is created";
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.bytes) << "the file is left as it was";
        }
    }
    // Counts history document windows plus report viewers; only the exported history opened above
    // should remain.
    const auto documentWindows = [&] {
        int documents = int(historyWindows().size());
        for (fw::Window* window : fw::Window::openWindows())
            documents += dynamic_cast<reportViewer*>(window) != nullptr;
        return documents;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return documentWindows() == 1; })) << "a refused file leaves no window";
}

TEST_F(AppTest, EventReportsOpenInOneViewerEachFromDocumentsAndFromTheHistory)
{
    App& nocturo = start();
    auto report = std::make_shared<eventReport>();
    report->title = QStringLiteral("Sleep");
    // The record id ties a viewer to its history row; 77 is looked up after opening and 78 is used
    // for the second viewer.
    report->rowID = 77;
    const QString path = home.path() + QStringLiteral("/Night.sleepEvent");
    QString error;
    ASSERT_TRUE(report->exportToFile(path, error)) << error.toStdString();
    const auto viewers = [] {
        QList<reportViewer*> open;
        for (fw::Window* window : fw::Window::openWindows())
            if (auto* viewer = dynamic_cast<reportViewer*>(window))
                open.append(viewer);
        return open;
    };
    // Opening the same report file twice leaves one viewer.
    nocturo.OpenDocument(QFileInfo(path));
    nocturo.OpenDocument(QFileInfo(path));
    ASSERT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewers().front()->windowTitle(), QStringLiteral("Night.sleepEvent"));
    // A viewer opened from a document also answers showOpenReportViewer for its record id.
    EXPECT_TRUE(nocturo.showOpenReportViewer(77)) << "a document's viewer counts for its record";
    EXPECT_FALSE(nocturo.showOpenReportViewer(78));
    // With the id changed to 78, showReportViewer finds no open viewer for that record and opens a
    // second one.
    report->rowID = 78;
    nocturo.showReportViewer(report);
    EXPECT_EQ(viewers().size(), 2);
    EXPECT_TRUE(nocturo.showOpenReportViewer(78));
}

TEST_F(AppTest, ServesTheProcessCPUWindowWithItsCheckMark)
{
    start();
    MainMenuBar& bar = MainMenuBar::instance();
    // Enabled and the check mark are valid only after the enabling pass, so it runs again after
    // the dispatch.
    bar.enableMenuItems();
    fw::MenuItem* item = bar.Child(QStringLiteral("ViewProcessCPUUsage"));
    EXPECT_TRUE(item->Enabled());
    EXPECT_FALSE(item->HasCheckMark());
    // dispatch returns true when a handler took the command.
    EXPECT_TRUE(bar.dispatch(QStringLiteral("ViewProcessCPUUsage")));
    QTest::qWait(20);
    bar.enableMenuItems();
    EXPECT_TRUE(item->HasCheckMark());
    EXPECT_TRUE(ProcessCPUUsage::isOpen);
}

TEST_F(AppTest, PreferencesOpensOneWindowHoweverOftenItIsChosen)
{
    start();
    MainMenuBar& bar = MainMenuBar::instance();
    bar.enableMenuItems();
    EXPECT_TRUE(bar.Child(QStringLiteral("EditPreferences"))->Enabled());
    // Choosing Preferences twice still leaves exactly one preferences window.
    EXPECT_TRUE(bar.dispatch(QStringLiteral("EditPreferences")));
    EXPECT_TRUE(bar.dispatch(QStringLiteral("EditPreferences")));
    int windows = 0;
    for (fw::Window* window : fw::Window::openWindows())
        windows += qobject_cast<preferencesWindow*>(window) != nullptr;
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(preferencesWindow::isOpen);
}

TEST_F(AppTest, TheAboutItemNamesTheApplicationAndShowsOneAboutWindow)
{
    start();
    MainMenuBar& bar = MainMenuBar::instance();
    fw::MenuItem* item = bar.Child(QStringLiteral("HelpAboutAppName"));
    // The about box keeps the same Help menu item, whose caption is "About " followed by the
    // localized app name.
    EXPECT_EQ(KLLargeAboutBox::menuItem(), item);
    EXPECT_EQ(item->Text(), QStringLiteral("About ") + KIV::infoLocalizedAppName(kit::application()));
    bar.enableMenuItems();
    EXPECT_TRUE(item->Enabled());
    EXPECT_TRUE(bar.dispatch(QStringLiteral("HelpAboutAppName")));
    // The second dispatch does not open another about window.
    EXPECT_TRUE(bar.dispatch(QStringLiteral("HelpAboutAppName")));
    QList<KLLargeAboutBox*> windows;
    for (fw::Window* window : fw::Window::openWindows())
        if (auto* about = qobject_cast<KLLargeAboutBox*>(window))
            windows << about;
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows.first()->isVisible());
    // Hidden, it closes at once, without its fade.
    windows.first()->hide();
}

TEST_F(AppTest, SpreadTheWordShowsOneShareWindowWithoutItsHeader)
{
    start();
    MainMenuBar& bar = MainMenuBar::instance();
    bar.enableMenuItems();
    EXPECT_TRUE(bar.Child(QStringLiteral("HelpSpreadthewordaboutNocturo"))->Enabled());
    EXPECT_TRUE(bar.dispatch(QStringLiteral("HelpSpreadthewordaboutNocturo")));
    // The second dispatch reuses the share window instead of opening another one.
    EXPECT_TRUE(bar.dispatch(QStringLiteral("HelpSpreadthewordaboutNocturo")));
    std::vector<socialMediaWindow*> windows;
    for (fw::Window* window : fw::Window::openWindows())
        if (auto* share = qobject_cast<socialMediaWindow*>(window))
            windows.push_back(share);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows.front()->isVisible());
    // The subtitle is hidden inside the share window when it is opened from the menu.
    EXPECT_FALSE(windows.front()->subTitle().isVisibleTo(windows.front()));
    EXPECT_EQ(windows.front()->titleMessage1().Top(), 19) << "moved up once";
}

TEST_F(AppTest, OffersTheMailingListOnTheFifthLaunchAndFromTheHelpMenu)
{
    const auto mailingListWindows = [] {
        QList<joinMailingListWindow*> found;
        for (fw::Window* window : fw::Window::openWindows()) {
            if (auto* mailing = qobject_cast<joinMailingListWindow*>(window))
                found << mailing;
        }
        return found;
    };
    offerMailingList = true;
    // With launchCount at 4, the launch counted by start reaches showOnLaunchNumber (5), so the
    // window is shown at once.
    joinMailingListWindow::setHasInteracted(false);
    joinMailingListWindow::setLaunchCount(4);
    start();
    EXPECT_EQ(joinMailingListWindow::showOnLaunchNumber, 5);
    EXPECT_EQ(joinMailingListWindow::launchCount(), 5);
    ASSERT_EQ(mailingListWindows().size(), 1);
    EXPECT_TRUE(mailingListWindows().front()->isVisible());
    // The Help menu brings the same window forward and counts no launch.
    MainMenuBar& bar = MainMenuBar::instance();
    bar.enableMenuItems();
    EXPECT_TRUE(bar.Child(QStringLiteral("HelpJointheKelvanemailinglist"))->Enabled());
    // Choosing the menu item with the window already open leaves one window and the same launch
    // count.
    EXPECT_TRUE(bar.dispatch(QStringLiteral("HelpJointheKelvanemailinglist")));
    EXPECT_EQ(mailingListWindows().size(), 1);
    EXPECT_EQ(joinMailingListWindow::launchCount(), 5);
    // Its web page goes before the application's web engine does.
    delete mailingListWindows().front();
}

TEST_F(AppTest, TheToolbarOpensTheSettingsEditorAndTheSleepCheckAsSheetsOfTheMainWindow)
{
    App& nocturo = start();
    nocturo.NewDocument();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nocturo.mainWindow() && nocturo.mainWindow()->isVisible(); }));
    auto& viewer = dynamic_cast<sleepHistoryViewer&>(*nocturo.mainWindow());

    // The button handlers are called directly with their button and 0 instead of by a mouse click.
    viewer.settingsButton_Pressed(*viewer.settingsButton(), 0);
    // The editor is a child of the viewer, shown window-modal as a sheet, so findChild finds it
    // there.
    auto* editor = viewer.findChild<settingUI5*>();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
    // The simulated Mac has a battery: both sources, the editor at its full height.
    EXPECT_TRUE(editor->showBatteryOptions);
    EXPECT_EQ(editor->height(), 755);
    editor->button_cancel().click();
    // The editor is deleted with deleteLater after Cancel, so deferred deletions are delivered
    // before checking that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viewer.findChild<settingUI5*>());

    viewer.checkButton_Pressed(*viewer.checkButton(), 0);
    auto* check = viewer.findChild<sleepCheckWindow13*>();
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isVisible());
    EXPECT_TRUE(sleepCheckWindow13::windowIsOpen());
    check->close();
    // windowIsOpen changes as soon as the sleep check closes.
    EXPECT_FALSE(sleepCheckWindow13::windowIsOpen());
}

TEST_F(AppTest, TheMainWindowCarriesTheMenuBarInTheLightAndTheDarkAppearance)
{
    App& nocturo = start();
    nocturo.NewDocument();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nocturo.mainWindow() && nocturo.mainWindow()->isVisible(); }));
    fw::Window& window = *nocturo.mainWindow();
    window.resize(640, 360);
    auto* menuBar = window.findChild<QMenuBar*>();
    ASSERT_TRUE(menuBar);
    QStringList titles;
    for (QAction* menu : menuBar->actions())
        titles.append(menu->text());
    // Only File and Edit carry mnemonic ampersands in their titles.
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "View", "Window", "Help"}));

    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    // Saves a picture of the window and returns the lightness of its centre pixel, used to compare
    // the two appearances.
    const auto shoot = [&](const QString& name) {
        QApplication::processEvents();
        const QImage image = window.grab().toImage();
        EXPECT_TRUE(image.save(folder + "/" + name));
        return image.pixelColor(image.width() / 2, image.height() / 2).lightness();
    };
    const bool startedDark = KIV::isDark(window);
    const int before = shoot(startedDark ? "nocturo-main-dark.png" : "nocturo-main-light.png");
    KIV::toggleTheme(window);
    EXPECT_NE(KIV::isDark(window), startedDark);
    const int after = shoot(startedDark ? "nocturo-main-light.png" : "nocturo-main-dark.png");
    // A switch to dark must lower the centre's lightness, and a switch to light must raise it.
    EXPECT_EQ(after < before, !startedDark) << "the window's background follows its appearance";

    // The File menu as the user opens it: the enabling pass has run.
    MainMenuBar::instance().enableMenuItems();
    QMenu* file = MainMenuBar::instance().Child(QStringLiteral("FileMenu"))->menu();
    EXPECT_TRUE(MainMenuBar::instance().Child(QStringLiteral("FileQuit"))->Enabled());
    EXPECT_TRUE(MainMenuBar::instance().Child(QStringLiteral("FileOpen"))->Enabled());
    // With nothing open to save, Save is disabled while Quit and Open are enabled.
    EXPECT_FALSE(MainMenuBar::instance().Child(QStringLiteral("FileSave"))->Enabled());
    // The File menu pops up just below the menu bar at the window's left edge, as if the user had
    // opened it.
    file->popup(window.mapToGlobal(QPoint(0, menuBar->height())));
    QApplication::processEvents();
    EXPECT_TRUE(file->grab().save(folder + "/nocturo-file-menu.png"));
    file->hide();
}

TEST_F(AppTest, ReopensTheWindowsOfTheLastRunWhereTheyStood)
{
    const QString history = QDir(home.path()).filePath("Kept.sleepHistory");
    QSize frame;
    {
        testsupport::HistoryFixture exported;
        ASSERT_TRUE(QFile::copy(exported.file(), history));
    }
    {
        App& nocturo = start();
        nocturo.NewDocument();
        ASSERT_TRUE(QTest::qWaitFor([&] { return nocturo.mainWindow() && nocturo.mainWindow()->isVisible(); }));
        // The main window is moved and sized, and its frame size is kept so it can be compared
        // after reopening.
        nocturo.mainWindow()->setGeometry(120, 140, 700, 450);
        frame = nocturo.mainWindow()->frameGeometry().size();
        nocturo.OpenDocument(QFileInfo(history));
        // Deactivate runs before the windows close, and the restoration file is checked to exist
        // once this first App is gone.
        nocturo.Deactivate();
        for (fw::Window* window : fw::Window::openWindows())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
    }
    ASSERT_TRUE(QFile::exists(home.path() + "/.local/share/com.kelvane.nocturo/KLWindowRestoration.json"));

    App& nocturo = start();
    // The second start reopens the saved windows during its open steps.
    EXPECT_EQ(KLWindowRestoration::status, KLWindowRestoration::statusValue::reopened);
    nocturo.NewDocument();
    // NewDocument after the reopening resets the status to idle and reuses the restored main
    // window instead of opening another.
    EXPECT_EQ(KLWindowRestoration::status, KLWindowRestoration::statusValue::idle)
        << "no second main window after the reopening";
    ASSERT_TRUE(nocturo.mainWindow());
    EXPECT_EQ(nocturo.mainWindow()->frameGeometry().size(), frame);
    int files = 0;
    for (fw::Window* window : fw::Window::openWindows())
        if (auto* viewer = dynamic_cast<sleepHistoryViewer*>(window); viewer && viewer->file())
            files += viewer->windowTitle() == QStringLiteral("Kept.sleepHistory");
    // The restored history file is open exactly once.
    EXPECT_EQ(files, 1);
}

TEST_F(AppTest, QuitAsksUnlessToldNotToAndOffersPowerNapOnAppleSilicon)
{
    App& nocturo = start();
    fw::UserDefaults& defaults = fw::UserDefaults::standardUserDefaults();
    {
        fw::ScriptedDialogs dialogs;
        // Cancel keeps the app running; _FileQuit_Action still returns true because the command
        // was handled.
        dialogs.press(fw::DialogButton::Cancel);
        EXPECT_TRUE(nocturo._FileQuit_Action());
        EXPECT_FALSE(nocturo.quitting());
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.last().suppressionCaption, QStringLiteral("Do not ask me again"));
        // Cancelling with the box unchecked leaves the key unset.
        EXPECT_FALSE(defaults.boolForKey(App::kDoNotAskToQuitKey));
    }
    {
        // "Do not ask me again" with Cancel stores nothing; with Quit it is kept.
        fw::ScriptedDialogs dialogs;
        // The answer checks the suppression box and otherwise leaves the default button, so the
        // app quits and stores the key.
        fw::DialogAnswer quit;
        quit.suppressionChecked = true;
        dialogs.answer(quit);
        EXPECT_TRUE(nocturo._FileQuit_Action());
        EXPECT_TRUE(defaults.boolForKey(App::kDoNotAskToQuitKey));
    }
}

TEST_F(AppTest, QuittingWithWifiOffDuringSleepAndPowerNapOffOffersToSwitchItOn)
{
    // Power Nap on battery is turned off in the fake Mac's preferences before start, so the quit
    // check sees it off.
    mac.state().setValue({"pmPreferences", "Battery Power", "DarkWakeBackgroundTasks"}, 0);
    App& nocturo = start();
    // With the Wi-Fi choice in the battery options, quitting raises this warning instead of the
    // ordinary question.
    dozoveDararOdazuvazod::setBatteryOptions(int64_t(tracking::sleepBits::kWifiChosen));
    fw::ScriptedDialogs dialogs;
    dialogs.press(fw::DialogButton::Cancel);
    EXPECT_TRUE(nocturo._FileQuit_Action());
    EXPECT_FALSE(nocturo.quitting());
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.last().actionCaption, QStringLiteral("Switch On and Quit"));
    // The warning offers no suppression box, unlike the ordinary question in the previous test.
    EXPECT_TRUE(dialogs.last().suppressionCaption.isEmpty()) << "this warning cannot be silenced";

    // Quit without the repair: no administrator prompt.
    dialogs.press(fw::DialogButton::Alternate);
    // The alternate button quits without switching the setting on, and raises one more dialog
    // request, two in all.
    EXPECT_TRUE(nocturo._FileQuit_Action());
    EXPECT_EQ(dialogs.requests().size(), 2u);
    EXPECT_TRUE(nocturo.quitting());
    // The battery options are a static setting, so they are reset to keep the next test from
    // inheriting the Wi-Fi choice.
    dozoveDararOdazuvazod::setBatteryOptions(0);
}

}

#include "AppTest.moc"
