// A history window that shows a history file: bound read-only to its own database, named
// after the file and the Mac that recorded it, refusing a bad file, keeping the path it
// was opened at when the file moves; the restoration of main and file windows; Export and Show In Finder
// reached through the window's menu handlers; fitting a window into a new screen.
#include "history/window/sleepHistoryViewer.h"

#include "bridge/Foundation.h"
#include "bridge/SystemVersion.h"
#include "bridge/folderitemReference.h"
#include "bridge/nsObject.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "controls/integration/KLWindowRestoration.h"
#include "controls/integration/NSScrollView.h"
#include "fw/Database.h"
#include "fw/UserDefaults.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/ScriptedDialogs.h"
#include "history/overview/overViewPanel.h"
#include "history/window/historyApplication.h"
#include "kit/KIVDialogs.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVWindowHelpers.h"
#include "support/HistoryFixture.h"
#include "support/TempHome.h"
#include "support/TimeZoneScope.h"
#include "tracking/items/shChartGroup.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include "historyWindowScope.h"

#include <gtest/gtest.h>

namespace {

// Fixed clock handed to historyWindowScope at 149, so every window in this file computes its
// period from noon on 16 June 2024 rather than from the real date.
const fw::Date kFileWindowNow(2024, 6, 16, 12, 0, 0);

// Application stub whose tracker is whatever `live` points at; setting `live` to null makes the
// application report no tracker, which the Export case at 415 relies on.
class fileWindowApplication : public historyApplication {
public:
    // Derived from the same pointer as trackerDatabase, so the two overrides cannot disagree.
    bool hasTracker() const override { return live != nullptr; }
    nocturoDatabase* trackerDatabase() const override { return live; }
    nocturoDatabase* live = nullptr;
};

// Records the folders the file manager is asked to show.
class revealRecorder : public QObject {
    Q_OBJECT

public:
    // Routes every file: URL that QDesktopServices is asked to open to open() instead of the
    // desktop; the handler is process-wide, so the destructor must remove it before another test
    // installs its own.
    revealRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~revealRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Keeps the local path, so a test compares plain folder paths such as documents.path().
    Q_INVOKABLE void open(const QUrl& url) { shown << url.toLocalFile(); }
    QStringList shown;
};

// Returns the whole file, or an empty array when it cannot be opened, so a missing file reads the
// same before and after a failed open.
QByteArray fileWindowBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Appends one row to the configuration table; the first test expects a window to describe the row
// added last, so at 99–100 the battery-powered MacBook Air row wins over the iMac row.
void addFileWindowConfiguration(nocturoDatabase& database, bool hasBattery, const QString& overview)
{
    fw::DatabaseRow row;
    row.setColumn(QStringLiteral("hasBattery"), hasBattery);
    row.setColumn(QStringLiteral("overview"), overview);
    database.AddRow(QStringLiteral("configuration"), row);
}

// A week of nights, within the newest 14 days of kFileWindowNow.
void addNights(testsupport::HistoryFixture& history, int firstDay)
{
    // Seven nights, each 23:00 to 07:00 the next day; with firstDay 8 the last one ends at 07:00
    // on 15 June, and the calendar finds seven sleeps (checked at 164).
    for (int day = firstDay; day < firstDay + 7; ++day)
        history.addSleep(fw::Date(2024, 6, day, 23, 0, 0), fw::Date(2024, 6, day + 1, 7, 0, 0));
}

class HistoryFileWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // The Mac of the simulated system runs macOS 14.
        ns::systemVersionFlags().atLeastBigSur = true;
        // Written before any window is created, so every window made by this fixture reads the
        // welcome-seen key as true.
        scope.userDefaults.defaults->setBool(true, sleepHistoryViewer::kHasSeenWelcomeWindowKey);
        // The live history holds the nights of 1–7 June and becomes the application's tracker
        // database; the file history holds 8–14 June, so the two can be told apart.
        addNights(live, 1);
        app.live = &live.database();

        addNights(recorded, 8);
        addFileWindowConfiguration(recorded.database(), false, QStringLiteral("iMac, macOS 13"));
        addFileWindowConfiguration(recorded.database(), true, QStringLiteral("MacBook Air, macOS 14"));
        // The recorded database is closed before QFile::copy, so the copy is taken from a closed
        // file and not from an open connection.
        recorded.database().Close();
        // Tests open this copy in the temporary documents folder rather than the fixture's file,
        // which gives the window the name Holiday.sleepHistory and lets a test rename it without
        // touching the fixture.
        historyPath = QDir(documents.path()).filePath(QStringLiteral("Holiday.sleepHistory"));
        ASSERT_TRUE(QFile::copy(recorded.file(), historyPath));
    }
    void TearDown() override
    {
        // The version flags and restoration status are process-wide; the binding test changes both
        // per case, so they are put back for later tests.
        ns::systemVersionFlags() = savedSystemVersion;
        KLWindowRestoration::status = KLWindowRestoration::statusValue::idle;
    }

    // Installs the file-menu handlers on the window itself, so
    // menuHandlers().call("FileShowInFinder") and "FileExport" resolve for every window these
    // helpers create.
    sleepHistoryViewer* newWindow()
    {
        auto* window = fw::Window::create<sleepHistoryViewer>();
        window->addFileMenuHandlers(*window);
        return window;
    }

    // As the application opens a history document: openFile, then the window is bound to
    // the file and shown.
    sleepHistoryViewer* documentWindow(const QString& path)
    {
        sleepHistoryViewer* window = newWindow();
        QString error;
        // The open error is streamed into the failure message; setFile follows openFile even on
        // failure, as in the order the application uses.
        EXPECT_TRUE(window->openFile(QFileInfo(path), error)) << error.toStdString();
        window->setFile(QFileInfo(path));
        window->show();
        // Runs queued events so the native window exists before a test reads windowHandle() and
        // its title.
        QApplication::processEvents();
        return window;
    }

    sleepHistoryViewer* mainWindow()
    {
        sleepHistoryViewer* window = newWindow();
        // The window takes the main role and is registered with the application; the first test
        // checks that opening a document afterwards leaves this role where it was.
        window->makeMainWindow();
        app.setMainWindow(window);
        window->show();
        QApplication::processEvents();
        return window;
    }

    // Declared first, so it is initialised before SetUp changes the flags; TearDown copies it
    // back.
    const ns::SystemVersionFlags savedSystemVersion = ns::systemVersionFlags();
    testsupport::TempHome home;
    // Fixes the zone so the June 2024 dates built in local time are the same instants on any
    // machine.
    testsupport::TimeZoneScope zone{"UTC"};
    QTemporaryDir documents;
    testsupport::HistoryFixture live;
    testsupport::HistoryFixture recorded;
    QString historyPath;
    fileWindowApplication app;
    // Takes `app` at construction, so it is declared after `app`; members are destroyed in reverse
    // order, so the scope also goes before it.
    historyWindowScope scope{app, kFileWindowNow};
    fw::ScriptedDialogs dialogs;
};

TEST_F(HistoryFileWindow, AFileOpensInAWindowOfItsOwnAndStaysAsItWas)
{
    // Captured before any window exists; compared at 191 after the window has been deleted.
    const QByteArray before = fileWindowBytes(historyPath);
    sleepHistoryViewer* main = mainWindow();
    sleepHistoryViewer* window = documentWindow(historyPath);
    calendarViewLTR* calendar = window->calendarView1();

    ASSERT_TRUE(window->fileDatabase);
    // The calendar reads the window's own database object, not the live one, and that object's
    // file is the opened path.
    EXPECT_EQ(calendar->database, window->fileDatabase.get());
    EXPECT_NE(calendar->database, &live.database());
    EXPECT_EQ(calendar->database->DatabaseFile(), historyPath);
    EXPECT_EQ(calendar->screenOff.size(), 7u);
    // Follows hasBattery of the last configuration row added in SetUp.
    EXPECT_TRUE(calendar->isMacBook);
    EXPECT_EQ(window->macInfo, QStringLiteral("MacBook Air, macOS 14"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Holiday.sleepHistory"));
    EXPECT_EQ(window->subtitle(), window->macInfo);
    ASSERT_TRUE(window->windowHandle());
    // The native title joins the file name and the Mac's description with an em dash.
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Holiday.sleepHistory \u2014 MacBook Air, macOS 14"));
    // A later title keeps the subtitle behind it.
    window->setWindowTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Renamed \u2014 MacBook Air, macOS 14"));
    EXPECT_EQ(window->windowFilePath(), historyPath);
    EXPECT_EQ(window->file()->absoluteFilePath(), historyPath);
    // Opening a file selects nothing, so the sidebar shows the overview panel.
    EXPECT_EQ(window->sidebarScroller()->documentView(), window->overViewPanel1());
    EXPECT_FALSE(calendar->selectedItem());
    EXPECT_EQ(app.mainWindow(), main);
    EXPECT_FALSE(main->file());

    // The window reads; nothing it does writes the file, and the live window's averages
    // are not the file's.
    EXPECT_ANY_THROW(window->fileDatabase->ExecuteSQL(QStringLiteral("DELETE FROM sleepSessions")));
    // Refreshing the file window's list must not overwrite the wake-up average that the live
    // window keeps in the user defaults.
    const double livePercent = scope.userDefaults.defaults->doubleForKey(sleepHistoryViewer::kWakeupTimeAveragePercentKey);
    window->updateList();
    EXPECT_EQ(scope.userDefaults.defaults->doubleForKey(sleepHistoryViewer::kWakeupTimeAveragePercentKey), livePercent);
    // The sentinel text shows that writeData refuses without writing any message at all, not even
    // an empty one.
    QString error = QStringLiteral("untouched");
    EXPECT_FALSE(window->writeData(QFileInfo(historyPath), error));
    EXPECT_EQ(error, QStringLiteral("untouched"));
    delete window;
    EXPECT_EQ(fileWindowBytes(historyPath), before);
}

TEST_F(HistoryFileWindow, BindingAFileNamesTheWindowAndNotesTheRecentDocument)
{
    // A file without any configuration row has no Mac to describe.
    testsupport::HistoryFixture bare;
    addNights(bare, 8);
    bare.database().Close();
    const QString barePath = QDir(documents.path()).filePath(QStringLiteral("Bare.sleepHistory"));
    ASSERT_TRUE(QFile::copy(bare.file(), barePath));

    // Each case sets the Big Sur flag and the restoration status, then expects the native title,
    // the subtitle, and whether the path was noted as a recent document.
    struct Case {
        const char* name;
        QString path;
        bool bigSur;
        KLWindowRestoration::statusValue restoration;
        QString title;
        QString subtitle;
        bool recent;
    } cases[] = {
        {"macOS 14", historyPath, true, KLWindowRestoration::statusValue::idle,
         "Holiday.sleepHistory \u2014 MacBook Air, macOS 14", "MacBook Air, macOS 14", true},
        {"macOS 10.15", historyPath, false, KLWindowRestoration::statusValue::idle, "Holiday.sleepHistory", "", true},
        {"no configuration", barePath, true, KLWindowRestoration::statusValue::idle, "Bare.sleepHistory", "", true},
        {"reopened at launch", historyPath, true, KLWindowRestoration::statusValue::restoring,
         "Holiday.sleepHistory \u2014 MacBook Air, macOS 14", "MacBook Air, macOS 14", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so a path noted by an earlier case cannot satisfy a later one.
        KIV::clearRecentDocuments();
        ns::systemVersionFlags().atLeastBigSur = c.bigSur;
        KLWindowRestoration::status = c.restoration;
        sleepHistoryViewer* window = documentWindow(c.path);
        // windowTitle is the bare file name in every case; only the native title carries the
        // subtitle. Before Big Sur, or without a configuration row, the subtitle is empty and the
        // native title is the file name alone.
        EXPECT_EQ(window->windowTitle(), QFileInfo(c.path).fileName());
        EXPECT_EQ(window->subtitle(), c.subtitle);
        ASSERT_TRUE(window->windowHandle());
        EXPECT_EQ(window->windowHandle()->title(), c.title);
        // A window reopened during restoration is shown with its subtitle but is not added to the
        // recent documents.
        EXPECT_EQ(KIV::recentDocumentPaths().contains(QFileInfo(c.path).absoluteFilePath()), c.recent);
        ASSERT_TRUE(window->mfile);
        // Every binding keeps a fixed path, which is why a moved file is still reported where it
        // was opened (see 353).
        EXPECT_TRUE(window->mfile->useFixedPath);
        delete window;
    }
}

TEST_F(HistoryFileWindow, NoFileLeavesTheBindingAsItWasAndAnotherReplacesIt)
{
    sleepHistoryViewer* window = documentWindow(historyPath);
    const std::shared_ptr<folderitemReference> first = window->mfile;
    // Binding to no file throws; the reference, title and subtitle left by the first binding are
    // unchanged afterwards.
    EXPECT_THROW(window->setFile(std::nullopt), ns::NilObjectException);
    EXPECT_EQ(window->mfile, first);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Holiday.sleepHistory"));
    EXPECT_EQ(window->subtitle(), QStringLiteral("MacBook Air, macOS 14"));

    // Binding again makes a new reference and document; the Mac's description stays.
    const QString copy = QDir(documents.path()).filePath(QStringLiteral("Copy.sleepHistory"));
    ASSERT_TRUE(QFile::copy(historyPath, copy));
    window->setFile(QFileInfo(copy));
    // A new binding replaces the shared reference object and the file path the window reports.
    EXPECT_NE(window->mfile, first);
    EXPECT_EQ(window->file()->absoluteFilePath(), copy);
    EXPECT_EQ(window->windowFilePath(), copy);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Copy.sleepHistory"));
    EXPECT_EQ(window->subtitle(), QStringLiteral("MacBook Air, macOS 14"));
}

TEST_F(HistoryFileWindow, ABadFileGivesItsReasonAndLeavesTheWindowEmpty)
{
    // 4096 bytes of 'x': a file that exists but is not a database.
    const QString notADatabase = QDir(documents.path()).filePath(QStringLiteral("notes.sleepHistory"));
    QFile text(notADatabase);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    // A real history whose configuration table has been dropped, so it opens as a database but has
    // no Mac to read.
    testsupport::HistoryFixture otherProgram;
    otherProgram.database().ExecuteSQL(QStringLiteral("DROP TABLE configuration"));
    otherProgram.database().Close();

    struct Case {
        const char* name;
        QString path;
        // Only the start of each error is compared, so the text after it may vary.
        QString errorStart;
    } cases[] = {
        {"missing", QDir(documents.path()).filePath(QStringLiteral("gone.sleepHistory")),
         QStringLiteral("Unable to connect to this database file")},
        {"not a database", notADatabase, QStringLiteral("26 ")},
        {"no configuration table", otherProgram.file(), QStringLiteral("1 no such table: configuration")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty for the missing path; compared at 288 to show that a failed open leaves the file
        // as it was.
        const QByteArray before = fileWindowBytes(c.path);
        sleepHistoryViewer* window = newWindow();
        QString error;
        EXPECT_FALSE(window->openFile(QFileInfo(c.path), error));
        EXPECT_TRUE(error.startsWith(c.errorStart)) << error.toStdString();
        // A failed open binds no database to either the window or its calendar, reads no Mac
        // description and loads no items.
        EXPECT_FALSE(window->calendarView1()->database);
        EXPECT_FALSE(window->fileDatabase);
        EXPECT_TRUE(window->macInfo.isEmpty());
        EXPECT_FALSE(window->calendarView1()->hasItems());
        EXPECT_EQ(fileWindowBytes(c.path), before);
        delete window;
    }
}

TEST_F(HistoryFileWindow, RestorationBringsBackTheRoleAndTheSelectedRecord)
{
    // Row ids of both histories start at 1: each window must find the record in its own.
    struct Case {
        const char* role;
        bool withFile;
    } cases[] = {{"main window", false}, {"file window", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // Cleared per case, so in the main-window case the reopened window is the one that takes
        // the main role, and in the file case no window holds it.
        app.setMainWindow(nullptr);
        sleepHistoryViewer* saved = c.withFile ? documentWindow(historyPath) : mainWindow();
        calendarViewLTR* calendar = saved->calendarView1();
        // With nothing selected there is nothing to store.
        EXPECT_TRUE(saved->storeData().isNull());
        ASSERT_GE(calendar->screenOff.size(), 3u);
        const std::shared_ptr<shChartGroup> sleep = calendar->screenOff[2];
        calendar->setSelectedItem(sleep);
        const QJsonValue stored = saved->storeData();
        // The stored contents are only the selected record's row id.
        EXPECT_EQ(stored.toObject(), (QJsonObject{{QStringLiteral("selectedItem"), sleep->rowid}}));
        EXPECT_EQ(saved->classIdentifier(), QStringLiteral("sleepHistoryViewer"));
        EXPECT_FALSE(saved->doNotRestore());
        // The saved window is gone before the reopened one is made, so nothing can come from it
        // except the stored JSON.
        delete saved;

        // As the restoration reopens it: a document goes through openFile and its file
        // first; a window of the class alone gets its contents only.
        sleepHistoryViewer* reopened = newWindow();
        if (c.withFile) {
            QString error;
            ASSERT_TRUE(reopened->openFile(QFileInfo(historyPath), error));
            reopened->setFile(QFileInfo(historyPath));
        }
        bool placed = false;
        reopened->restoreData(stored, placed);
        // Restoring contents does not claim to have placed the window, so `placed` stays false.
        EXPECT_FALSE(placed);
        EXPECT_EQ(app.mainWindow(), c.withFile ? nullptr : reopened);
        EXPECT_EQ(reopened->calendarView1()->database, c.withFile ? reopened->fileDatabase.get() : &live.database());
        ASSERT_TRUE(reopened->calendarView1()->selectedItem());
        EXPECT_EQ(reopened->calendarView1()->selectedItem()->rowid, sleep->rowid);
        // The start date must match as well as the row id, which shows the record was looked up in
        // the right history.
        EXPECT_EQ(reopened->calendarView1()->selectedItem()->startDate->TotalSeconds(), sleep->startDate->TotalSeconds());
        // While a record is selected the sidebar no longer shows the overview panel.
        EXPECT_NE(reopened->sidebarScroller()->documentView(), reopened->overViewPanel1());

        // A record the period lacks, or no contents, leaves nothing selected and the
        // overview shown.
        for (const QJsonValue& contents : {QJsonValue(QJsonObject{{QStringLiteral("selectedItem"), 999999}}),
                                           QJsonValue(QJsonObject{{QStringLiteral("selectedItem"), QStringLiteral("1")}}),
                                           QJsonValue()}) {
            sleepHistoryViewer* other = newWindow();
            if (c.withFile) {
                QString error;
                ASSERT_TRUE(other->openFile(QFileInfo(historyPath), error));
                other->setFile(QFileInfo(historyPath));
            }
            // `placed` is reused from the earlier call; only the selection and sidebar are checked
            // here.
            other->restoreData(contents, placed);
            EXPECT_FALSE(other->calendarView1()->selectedItem());
            EXPECT_EQ(other->sidebarScroller()->documentView(), other->overViewPanel1());
            delete other;
        }
        delete reopened;
    }
}

TEST_F(HistoryFileWindow, AMovedFileIsStillShownWhereItWasOpened)
{
    revealRecorder finder;
    sleepHistoryViewer* window = documentWindow(historyPath);
    QTemporaryDir elsewhere;
    const QString moved = QDir(elsewhere.path()).filePath(QStringLiteral("Trip.sleepHistory"));
    // The file leaves the documents folder after the window has opened it.
    ASSERT_TRUE(QFile::rename(historyPath, moved));

    ASSERT_TRUE(window->file());
    // The fixed-path reference keeps answering with the path the file was opened at, so Show In
    // Finder reveals the original folder.
    EXPECT_EQ(window->file()->absoluteFilePath(), historyPath);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Holiday.sleepHistory"));
    EXPECT_TRUE(window->menuHandlers().call(QStringLiteral("FileShowInFinder")));
    EXPECT_EQ(finder.shown, QStringList{documents.path()});

    EXPECT_FALSE(window->doNotRestore());
    // The window's represented item is also the original path.
    EXPECT_EQ(KIV::representedFolderitem(*window)->absoluteFilePath(), historyPath);
}

TEST_F(HistoryFileWindow, ShowInFinderAndExportServeTheirWindows)
{
    revealRecorder finder;
    sleepHistoryViewer* main = mainWindow();
    sleepHistoryViewer* document = documentWindow(historyPath);
    // A window with neither a file nor the main role: the command is still handled but reveals no
    // folder.
    sleepHistoryViewer* empty = newWindow();
    struct Case {
        const char* role;
        sleepHistoryViewer* window;
        QStringList shown;
    } cases[] = {
        {"main window: the live history", main, {QFileInfo(live.file()).absolutePath()}},
        {"file window: its file", document, {documents.path()}},
        {"neither file nor database", empty, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        finder.shown.clear();
        EXPECT_TRUE(c.window->menuHandlers().call(QStringLiteral("FileShowInFinder")));
        EXPECT_EQ(finder.shown, c.shown);
    }

    // Export takes the live history, whichever window asks; a cancelled save panel is not
    // a handled command.
    QTemporaryDir out;
    // Scripts the next dialog to be cancelled; Export then reports the command as not handled.
    dialogs.press(fw::DialogButton::Cancel);
    EXPECT_FALSE(main->menuHandlers().call(QStringLiteral("FileExport")));
    // Each window answers its own save panel with a different destination, and each exported copy
    // must hold as many sleep sessions as the live history.
    for (sleepHistoryViewer* window : {main, document}) {
        const QString destination =
            QDir(out.path()).filePath(window == main ? QStringLiteral("a.sleepHistory") : QStringLiteral("b.sleepHistory"));
        fw::DialogAnswer chosen;
        chosen.button = fw::DialogButton::Action;
        chosen.path = destination;
        dialogs.answer(chosen);
        EXPECT_TRUE(window->menuHandlers().call(QStringLiteral("FileExport")));
        fw::Database copy;
        copy.setDatabaseFile(destination);
        ASSERT_TRUE(copy.ConnectReadOnly());
        EXPECT_EQ(copy.SelectSQL(QStringLiteral("SELECT count(*) FROM sleepSessions")).ColumnAt(0).Int64Value(),
                  live.count(QStringLiteral("sleepSessions")));
    }
    // The first dialog requested during Export was a save-file panel.
    EXPECT_EQ(dialogs.requests().front().kind, fw::DialogKind::SaveFile);

    // Without a live history there is nothing to export.
    app.live = nullptr;
    // The request count is taken before the call so the check below can show that no save panel
    // was asked for.
    const std::size_t asked = dialogs.requests().size();
    EXPECT_FALSE(document->menuHandlers().call(QStringLiteral("FileExport")));
    EXPECT_EQ(dialogs.requests().size(), asked);
}

TEST(historyWindowScreens, AWindowIsFittedIntoTheVisibleAreaOfItsNewScreen)
{
    // Top-down screen coordinates; the frame's title bar is 28 points above the content.
    const QRect visible(0, 25, 1440, 800);
    struct Case {
        const char* name;
        QRect bounds;
        std::optional<QRect> expected;
    } cases[] = {
        {"taller, its top 30 above the area", QRect(100, 23, 1100, 900), QRect(100, 53, 1100, 800)},
        {"wider: keeps its left edge", QRect(-50, 200, 1600, 600), QRect(-50, 200, 1440, 600)},
        {"already fits", QRect(100, 200, 1100, 600), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame is the content bounds with its top raised by the 28-point title bar.
        const QRect frame = c.bounds.adjusted(0, -28, 0, 0);
        EXPECT_EQ(sleepHistoryViewer::boundsFittingScreen(c.bounds, frame, visible), c.expected);
    }
}

}

#include "historyFileWindowTest.moc"
