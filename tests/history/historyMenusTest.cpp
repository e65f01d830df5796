// The history window's menus and toolbar buttons: which items it enables in which state,
// what each command does through the shared bar, and where each button press leads.
#include "history/window/sleepHistoryViewer.h"

#include "bridge/Foundation.h"
#include "bridge/folderitemReference.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsSystem.h"
#include "bridge/nsUserDefaults.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "controls/integration/NSScrollView.h"
#include "fw/UserDefaults.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/SegmentedButton.h"
#include "history/infopanel/Infopanel.h"
#include "history/notes/manualNoteEntry.h"
#include "history/window/historyApplication.h"
#include "kit/KIVDialogs.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/MainMenuBar.h"
#include "support/HistoryFixture.h"
#include "support/TempHome.h"
#include "support/TimeZoneScope.h"
#include "tracking/assertions/ui/wakeReasonDiscovery.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartNote.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include "historyWindowScope.h"

#include <gtest/gtest.h>

namespace {

const fw::Date kMenusTestNow(2024, 6, 16, 12, 0, 0);

// The application's windows above the history layer, as recordings.
class menusTestApplication : public historyApplication {
public:
    // Follows `live`, so clearing it would leave the application without a tracker.
    bool hasTracker() const override { return live != nullptr; }
    nocturoDatabase* trackerDatabase() const override { return live; }
    // The welcome window that opens without being asked for is not recorded; only the skippable
    // one asked for from the View menu appears in `opened`.
    bool showWelcomeWindow(fw::Window&) override { return true; }
    bool showSettingsEditor(fw::Window& parent) override { return record(QStringLiteral("settings"), parent); }
    bool showSleepCheck(fw::Window& parent) override { return record(QStringLiteral("sleep check"), parent); }
    bool showSkippableWelcomeWindow(fw::Window& parent) override { return record(QStringLiteral("welcome"), parent); }
    bool showViewOptions(fw::Window& sender) override { return record(QStringLiteral("view options"), sender); }
    // Records only the row id asked for, so a test can tell whether Get Info reached the report
    // viewer and with which record.
    bool showOpenReportViewer(qint64 rowID) override
    {
        reportRows << rowID;
        return true;
    }

    bool record(const QString& what, fw::Window& window)
    {
        opened << what;
        parents << &window;
        return true;
    }

    nocturoDatabase* live = nullptr;
    QStringList opened;
    QList<fw::Window*> parents;
    QList<qint64> reportRows;
};

// Records the help pages handed to the desktop.
class helpPageRecorder : public QObject {
    Q_OBJECT

public:
    // Same process-wide file: URL routing as in the file-window tests; the destructor removes it.
    // Only the file name of each page is kept.
    helpPageRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~helpPageRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList pages;

public slots:
    void open(const QUrl& url) { pages << QFileInfo(url.toLocalFile()).fileName(); }
};

void addMenusTestHistory(testsupport::HistoryFixture& history)
{
    for (int day = 8; day <= 14; ++day) {
        // Each night's 5-minute RTC dark wake at 03:00 is tied to its sleep through the uuid that
        // addSleep returns.
        const QString uuid = history.addSleep(fw::Date(2024, 6, day, 23, 0, 0), fw::Date(2024, 6, day + 1, 7, 0, 0));
        history.addDarkWake(uuid, fw::Date(2024, 6, day + 1, 3, 0, 0), fw::Date(2024, 6, day + 1, 3, 5, 0),
                            QStringLiteral("RTC"));
    }
    // A nap on the last day starts before the last night's sleep.
    history.addSleep(fw::Date(2024, 6, 14, 13, 0, 0), fw::Date(2024, 6, 14, 14, 0, 0));
    history.addNote(fw::Date(2024, 6, 12, 10, 0, 0), QStringLiteral("a note"));
    history.database().dataVersion = 11;
}

class HistoryMenus : public testing::Test {
protected:
    void SetUp() override
    {
        addMenusTestHistory(live);
        app.live = &live.database();
        // Every check of the Option key reads `optionHeld`, so a test presses Option by assigning
        // true; TearDown installs an empty function in its place.
        sleepHistoryViewer::setOptionKeyForTesting([this] { return optionHeld; });
    }
    void TearDown() override
    {
        sleepHistoryViewer::setOptionKeyForTesting({});
    }

    sleepHistoryViewer* mainWindow()
    {
        auto* window = fw::Window::create<sleepHistoryViewer>();
        window->makeMainWindow();
        app.setMainWindow(window);
        return front(window);
    }

    // A window bound to a history file, as opening one leaves it.
    sleepHistoryViewer* fileWindow()
    {
        auto* window = fw::Window::create<sleepHistoryViewer>();
        // Sets up the state directly instead of through openFile: a reference to a path in the
        // temporary folder, the calendar bound to the file fixture's database, then the list
        // loaded and the overview shown.
        window->mfile = std::make_shared<folderitemReference>(QFileInfo(folder.filePath("night.sleepHistory")), true);
        window->calendarView1()->database = &file.database();
        window->updateList();
        window->overviewShow();
        return front(window);
    }

    // Shows the window, activates it and runs events, so the shared menu bar treats it as the
    // front window (asserted at 801).
    static sleepHistoryViewer* front(sleepHistoryViewer* window)
    {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        return window;
    }

    static bool choose(const char* itemName)
    {
        // Dispatches by item name through the shared bar, which acts for the front window.
        return MainMenuBar::instance().dispatch(QLatin1String(itemName));
    }

    static std::shared_ptr<shChartTimedItem> firstNote(calendarViewLTR& calendar)
    {
        // Null when the period has no notes.
        return calendar.notes.empty() ? nullptr : calendar.notes.front();
    }

    testsupport::TempHome home;
    testsupport::TimeZoneScope zone{"UTC"};
    QTemporaryDir folder;
    testsupport::HistoryFixture live;
    testsupport::HistoryFixture file;
    menusTestApplication app;
    historyWindowScope scope{app, kMenusTestNow};
    fw::ScriptedDialogs dialogs;
    bool optionHeld = false;
};

TEST_F(HistoryMenus, EveryAccessorFindsItsItemInTheWindowsBar)
{
    sleepHistoryViewer* window = mainWindow();
// For each menu item the viewer declares, its accessor must return the bar's child of the same
// name.
#define CHECK_HISTORY_MENU_ACCESSOR(name)                                                                              \
    {                                                                                                                  \
        SCOPED_TRACE(#name);                                                                                           \
        fw::MenuItem* item = window->name();                                                                           \
        ASSERT_TRUE(item);                                                                                             \
        EXPECT_EQ(item, MainMenuBar::instance().Child(QStringLiteral(#name)));                                         \
        EXPECT_EQ(item->Name(), QStringLiteral(#name));                                                                \
    }
    SLEEPHISTORYVIEWER_MENU_ITEMS(CHECK_HISTORY_MENU_ACCESSOR)
#undef CHECK_HISTORY_MENU_ACCESSOR

    window->setMenuBar(nullptr);
    // With no menu bar, an accessor throws rather than returning nothing.
    EXPECT_THROW(window->FileClose(), ns::NilObjectException);
}

TEST_F(HistoryMenus, ItemsFollowTheWindowsRoleSelectionAndOptionKey)
{
    addMenusTestHistory(file);
    enum Selection { None, Sleep, Note };
    struct Case {
        const char* name;
        bool fileWindow;
        Selection selection;
        bool option;
        bool showInFinder, exportItem, getInfo;
    } cases[] = {
        {"main window, nothing selected", false, None, false, false, true, false},
        {"main window, a sleep selected", false, Sleep, false, false, true, true},
        {"main window, a note selected", false, Note, false, false, true, true},
        {"main window with Option", false, None, true, true, true, false},
        {"file window, nothing selected", true, None, false, true, false, false},
        {"file window, a sleep selected", true, Sleep, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sleepHistoryViewer* window = c.fileWindow ? fileWindow() : mainWindow();
        calendarViewLTR* calendar = window->calendarView1();
        if (c.selection == Sleep)
            calendar->setSelectedItem(calendar->screenOff.front());
        if (c.selection == Note)
            calendar->setSelectedItem(firstNote(*calendar));
        // Checks that the selection step took hold before menu states are judged.
        ASSERT_EQ(bool(calendar->selectedItem()), c.selection != None);
        optionHeld = c.option;
        ASSERT_EQ(fw::MainMenuBar::frontWindow(), window);

        // Menu states are recomputed for the front window after the selection and Option key are
        // set.
        MainMenuBar::instance().enableMenuItems();

        EXPECT_EQ(window->FileShowInFinder()->Enabled(), c.showInFinder);
        EXPECT_EQ(window->FileExport()->Enabled(), c.exportItem);
        EXPECT_EQ(window->ViewGetdetailedInfo()->Enabled(), c.getInfo);
        for (fw::MenuItem* always : {window->EditFind(), window->EditFindNext(), window->FileClose(),
                                     window->EditInsertnote(), window->ViewlastSleep(), window->ViewShowViewOptions(),
                                     window->ViewShowWelcomescreen()}) {
            SCOPED_TRACE(always->Name().toStdString());
            EXPECT_TRUE(always->Enabled());
        }
        // Refresh and Paste and Match Style are disabled in every case.
        EXPECT_FALSE(window->ViewRefresh()->Enabled());
        EXPECT_FALSE(window->EditPasteandMatchStyle()->Enabled());
        // Closed, with events run, so the next case's window becomes the front one.
        window->close();
        QApplication::processEvents();
    }
}

TEST_F(HistoryMenus, ExportStaysDisabledWithoutAMainWindow)
{
    addMenusTestHistory(file);
    sleepHistoryViewer* window = fileWindow();
    // Only a file window exists here, so there is no main window whose history could be exported.
    ASSERT_EQ(app.mainWindow(), nullptr);
    MainMenuBar::instance().enableMenuItems();
    EXPECT_FALSE(window->FileExport()->Enabled());
}

TEST_F(HistoryMenus, LatestSleepSelectsTheNewestSleepOfThePeriod)
{
    sleepHistoryViewer* window = mainWindow();
    EXPECT_TRUE(choose("ViewlastSleep"));
    const auto selected = std::dynamic_pointer_cast<shChartGroup>(window->calendarView1()->selectedItem());
    ASSERT_TRUE(selected);
    ASSERT_TRUE(selected->startDate);
    // The nap was recorded after the last night, though it started before it.
    EXPECT_EQ(*selected->startDate, fw::Date(2024, 6, 14, 13, 0, 0));
    // The info panel follows the selection the command makes.
    EXPECT_EQ(window->Infopanel1()->chartItem(), selected);
}

TEST_F(HistoryMenus, GetInfoReachesTheReportViewerOnlyForARecord)
{
    sleepHistoryViewer* window = mainWindow();
    calendarViewLTR* calendar = window->calendarView1();

    // A note, and then no selection: the command is handled each time but asks for no report.
    calendar->setSelectedItem(firstNote(*calendar));
    EXPECT_TRUE(choose("ViewGetdetailedInfo"));
    calendar->setSelectedItem(nullptr);
    EXPECT_TRUE(choose("ViewGetdetailedInfo"));
    EXPECT_TRUE(app.reportRows.isEmpty());

    const std::shared_ptr<shChartGroup> sleep = calendar->screenOff.front();
    calendar->setSelectedItem(sleep);
    EXPECT_TRUE(choose("ViewGetdetailedInfo"));
    EXPECT_EQ(app.reportRows, QList<qint64>{sleep->rowid});
}

TEST_F(HistoryMenus, RefreshReloadsThePeriod)
{
    sleepHistoryViewer* window = mainWindow();
    const size_t before = window->calendarView1()->screenOff.size();
    // Added after the window loaded its period; Refresh must pick up the extra sleep.
    live.addSleep(fw::Date(2024, 6, 15, 23, 0, 0), fw::Date(2024, 6, 16, 7, 0, 0));
    EXPECT_TRUE(choose("ViewRefresh"));
    EXPECT_EQ(window->calendarView1()->screenOff.size(), before + 1);
}

TEST_F(HistoryMenus, AddCustomNoteWritesIntoTheHistoryTheWindowShows)
{
    addMenusTestHistory(file);
    struct Case {
        const char* name;
        bool fileWindow;
        nocturoDatabase* expected;
    } cases[] = {
        {"main window", false, &live.database()},
        {"file window", true, &file.database()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sleepHistoryViewer* window = c.fileWindow ? fileWindow() : mainWindow();
        EXPECT_TRUE(choose("EditInsertnote"));
        manualNoteEntry* sheet = nullptr;
        // The note sheet is found among the open windows; it must target the history of the window
        // that asked, and its row id of -1 marks a note that does not yet exist.
        for (fw::Window* each : fw::Window::openWindows()) {
            if (auto* found = dynamic_cast<manualNoteEntry*>(each))
                sheet = found;
        }
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->database, c.expected);
        EXPECT_EQ(sheet->rowid, -1);
        delete sheet;
        window->close();
        QApplication::processEvents();
    }
}

TEST_F(HistoryMenus, CommandsReachTheApplicationsWindowsAndCloseTheWindow)
{
    sleepHistoryViewer* window = mainWindow();
    EXPECT_TRUE(choose("ViewShowWelcomescreen"));
    EXPECT_TRUE(choose("ViewShowViewOptions"));
    EXPECT_EQ(app.opened, (QStringList{"welcome", "view options"}));
    EXPECT_EQ(app.parents, (QList<fw::Window*>{window, window}));

    // A guarded pointer: after close the window is either deleted, reading as null, or no longer
    // open.
    const QPointer<sleepHistoryViewer> closing(window);
    EXPECT_TRUE(choose("FileClose"));
    QApplication::processEvents();
    EXPECT_TRUE(!closing || !closing->isOpen());
}

TEST_F(HistoryMenus, PasteAndMatchStyleOnlyServesATextArea)
{
    sleepHistoryViewer* window = mainWindow();
    // With no text area to paste into, the action reports itself as not handled.
    EXPECT_FALSE(window->_EditPasteAndMatchStyle_Action());
}

TEST_F(HistoryMenus, ToolbarPressesReachTheirWindows)
{
    sleepHistoryViewer* window = mainWindow();
    window->settingsButton()->press(0);
    // A second press opens the editor again; every press is recorded, each with this window as its
    // parent.
    window->settingsButton()->press(0);
    window->checkButton()->press(0);
    EXPECT_EQ(app.opened, (QStringList{"settings", "settings", "sleep check"}));
    EXPECT_EQ(app.parents, (QList<fw::Window*>{window, window, window}));
}

TEST_F(HistoryMenus, OverviewWithOptionRescansThisWindowsHistoryThenClearsTheSelection)
{
    sleepHistoryViewer* window = mainWindow();
    calendarViewLTR* calendar = window->calendarView1();
    // Counts the open rescan windows, so a test can check that one was opened and only one.
    const auto rescans = [] {
        int count = 0;
        for (fw::Window* each : fw::Window::openWindows())
            count += dynamic_cast<wakeReasonDiscovery*>(each) != nullptr;
        return count;
    };

    calendar->setSelectedItem(calendar->screenOff.front());
    // Without Option, the button clears the selection and shows the overview, with no rescan.
    window->currentButton()->press(0);
    EXPECT_FALSE(calendar->selectedItem());
    EXPECT_EQ(window->sidebarScroller()->documentView(), window->overViewPanel1());
    EXPECT_EQ(rescans(), 0);

    optionHeld = true;
    calendar->setSelectedItem(calendar->screenOff.front());
    window->currentButton()->press(0);
    EXPECT_FALSE(calendar->selectedItem());
    ASSERT_EQ(rescans(), 1);
    wakeReasonDiscovery* rescan = nullptr;
    for (fw::Window* each : fw::Window::openWindows()) {
        if (auto* found = dynamic_cast<wakeReasonDiscovery*>(each))
            rescan = found;
    }
    // The rescan lists one row per sleep of this window's history, which here is seven nights plus
    // the nap.
    EXPECT_EQ(rescan->Listbox1().topLevelItemCount(), int(calendar->screenOff.size()));
}

TEST_F(HistoryMenus, HelpOpensThePageOfTheSidebarOrWithOptionSwitchesTheAppearance)
{
    QTemporaryDir bundle;
    // A help book with its home page and the panel's page for a plain sleep, placed in a temporary
    // bundle root.
    ASSERT_TRUE(QDir().mkpath(bundle.filePath("share/nocturo/Nocturo Help.help/Contents/Resources/en.lproj/interface")));
    // The book's home and the page that explains a plain sleep in the panel.
    for (const char* path : {"share/nocturo/Nocturo Help.help/Contents/Resources/en.lproj/index.html", "share/nocturo/Nocturo Help.help/Contents/Resources/en.lproj/interface/infoPanelScreenOff.html"}) {
        QFile page(bundle.filePath(path));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    }
    ns::Bundle::setMainBundleRoot(bundle.path());
    helpPageRecorder recorder;

    sleepHistoryViewer* window = mainWindow();
    window->helpButton()->click();
    // With nothing selected, Help opens the book's home page.
    EXPECT_EQ(recorder.pages, QStringList{"index.html"});

    window->calendarView1()->setSelectedItem(window->calendarView1()->screenOff.front());
    window->helpButton()->click();
    // With a sleep selected, Help opens the page the info panel names for it.
    EXPECT_EQ(recorder.pages, (QStringList{"index.html", QFileInfo(window->Infopanel1()->contextualHelpPage()).fileName()}));

    optionHeld = true;
    const bool dark = KIV::isDark(*window);
    // With Option held, Help switches the window's appearance and opens no page, so the count
    // stays at 2.
    window->helpButton()->click();
    EXPECT_NE(KIV::isDark(*window), dark);
    EXPECT_EQ(recorder.pages.size(), 2);
    // The bundle root is process-wide and points into a temporary directory, so it is reset before
    // the test ends.
    ns::Bundle::setMainBundleRoot(QString());
}

}

#include "historyMenusTest.moc"
