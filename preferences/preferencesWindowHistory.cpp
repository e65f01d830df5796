// The preferences window's two operations on the live history: the pass that brings the
// stored records up to date, and starting a new history, which moves the history file
// to a backup the user chooses and starts tracking again on an empty one.
#include "preferences/preferencesWindow.h"

#include "fw/Date.h"
#include "fw/DialogRequest.h"
#include "fw/Scheduler.h"
#include "history/calendar/calendarViewLTR.h"
#include "history/window/historyApplication.h"
#include "history/window/sleepHistoryViewer.h"
#include "kit/ApplicationInfo.h"
#include "kit/FileTypeGroup1.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVFolders.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVInfo.h"
#include "preferences/historyFileMove.h"
#include "preferences/preferencesApplication.h"
#include "preferences/recordUpdatePass.h"
#include "tracking/nocturoDatabase.h"
#include "tracking/sleepTracker.h"

#include <QCoreApplication>
#include <QDir>

#include <stdexcept>

namespace {

// Runs two operations against the sleep tracker held by preferencesApplication.
// findAutomatedWakes_Action runs recordUpdatePass over the live database, shows the report split
// into a heading and a body, and refreshes the history viewer when records changed.
// newSessionButton_Action goes through confirmation, the choice of a backup path and a busy check.
// It then closes the main window and the database, releases the tracker and moves the file. After
// that it either reopens the old file and shows the error, or has relaunch open a fresh history a
// moment later. kHistoryFileName is the fresh history's name in the application support folder.
const QString kHistoryFileName = QStringLiteral("sleepHistory.sqlite");

// Looked up on every call; it throws rather than return a missing database.
nocturoDatabase& liveHistoryDatabase()
{
    const std::shared_ptr<sleepTracker>& tracker = preferencesApplication::current().tracker();
    if (!tracker || !tracker->database())
        throw std::runtime_error("preferencesWindow: there is no sleep tracker with a history");
    return *tracker->database();
}

// A sleep being tracked, or one whose completion or analysis is still to run, would
// lose its rows with the history it belongs to.
bool historyIsBusy(const sleepTracker& tracker)
{
    // Any one of three conditions counts as busy: an open session, active tracking, or records
    // still queued for processing.
    return tracker.currentSession || tracker.trackingIsActive || !tracker.recordsToProcess().empty();
}

// Only tells the user to try again; nothing is changed.
void showHistoryBusy(QWidget* within)
{
    fw::DialogRequest request;
    request.message = QStringLiteral("A sleep is still being recorded");
    request.explanation = QStringLiteral("Nocturo is still recording or analysing the last sleep. "
                                         "Please try again in a moment.");
    request.icon = fw::DialogIcon::Caution;
    request.within = within;
    KIV::runDialog(request);
}

QString suggestedBackupName()
{
    const fw::Date now;
    const QString name = KIV::infoComputerName(kit::application()) + QStringLiteral(" - ") + now.AbbreviatedDate()
        + QStringLiteral(" at ") + now.ShortTime();
    // Colons, slashes and backslashes become hyphens so the name can serve as a file name; a time
    // of 10:30, for instance, gives 10-30.
    return KIV::replaceMultiple(name, {{QStringLiteral(":"), QStringLiteral("-")},
                                       {QStringLiteral("/"), QStringLiteral("-")},
                                       {QStringLiteral("\\"), QStringLiteral("-")}});
}

// A tracker on the history file, connected; it reports its own failure to open it.
void startTrackerOn(const QString& historyFile)
{
    std::shared_ptr<sleepTracker> tracker = sleepTracker::create();
    // The file is set before the tracker is handed to the application and connected.
    tracker->file = historyFile;
    preferencesApplication::current().setTracker(tracker);
    tracker->connect();
}

}

void preferencesWindow::findAutomatedWakes_Action()
{
    // The pass gets a way to reach the database rather than the database itself, so the lookup,
    // and its throw when there is no tracker, happens when the pass asks.
    const qint64 changes = recordUpdatePass::run([]() -> nocturoDatabase& { return liveHistoryDatabase(); });

    const QString text = recordUpdatePass::reportText(changes);
    // The report's first blank line separates heading from body: "Heading\n\nBody" gives the
    // message "Heading" and the explanation "Body".
    const qsizetype gap = text.indexOf(QStringLiteral("\n\n"));
    fw::DialogRequest report;
    report.message = text.left(gap);
    report.explanation = text.mid(gap + 2);
    report.within = this;
    KIV::runDialog(report);

    // The list is refreshed only when the pass changed something and the main window is a
    // sleepHistoryViewer.
    if (changes > 0)
        if (auto* history = dynamic_cast<sleepHistoryViewer*>(historyApplication::current().mainWindow()))
            history->updateList();
}

void preferencesWindow::newSessionButton_Action()
{
    fw::DialogRequest confirm;
    confirm.message = QStringLiteral("Are you sure you want to create a new Sleep Tracking Session?");
    confirm.explanation = QStringLiteral(
        "Starting a new session will backup the current session and start with a new fresh empty session.\n"
        "The backup will allow you to refer to the current session, but new data will no longer be added to it.\n"
        "This operation cannot be undone.");
    confirm.actionCaption = QStringLiteral("Start New");
    confirm.cancelCaption = fw::DialogRequest::kCancel;
    confirm.within = this;
    // Only Cancel stops here; any other answer goes on.
    if (KIV::runDialog(confirm).button == fw::DialogButton::Cancel)
        return;

    fw::DialogRequest save;
    save.kind = fw::DialogKind::SaveFile;
    save.fileTypes = {FileTypeGroup1::sleepHistory().filter()};
    // The suggested name is the backup name, a dot and the first extension of the history file
    // type.
    save.suggestedName = suggestedBackupName() + u'.' + FileTypeGroup1::sleepHistory().extensions.value(0);
    save.message = QStringLiteral("Choose where to backup the sleep data to");
    save.within = this;
    const fw::DialogAnswer chosen = KIV::runDialog(save);
    // An empty path counts as a cancel.
    if (chosen.button == fw::DialogButton::Cancel || chosen.path.isEmpty())
        return;

    // Checked only after both dialogs, so the busy state is the one at the moment of moving; the
    // local copy keeps the tracker until the reset below.
    std::shared_ptr<sleepTracker> tracker = preferencesApplication::current().tracker();
    if (!tracker || !tracker->database())
        throw std::runtime_error("preferencesWindow.newSessionButton: there is no sleep tracker");
    if (historyIsBusy(*tracker)) {
        showHistoryBusy(this);
        return;
    }

    historyApplication& application = historyApplication::current();
    // The viewer's calendar is detached from the database before the window closes, since the
    // database is closed just after.
    if (fw::Window* main = application.mainWindow()) {
        main->hide();
        if (auto* history = dynamic_cast<sleepHistoryViewer*>(main))
            if (calendarViewLTR* calendar = history->calendarView1())
                calendar->database = nullptr;
        main->close();
        application.setMainWindow(nullptr);
    }

    // The path is read while the database is still open, before Close.
    const QString historyFile = tracker->database()->DatabaseFile();
    tracker->database()->Close();
    // Both the application's reference and this method's own are dropped before the file is
    // touched.
    preferencesApplication::current().setTracker(nullptr);
    tracker.reset();

    QString error;
    // If a leftover companion file exists, the move is not attempted and the error names that
    // file; otherwise the move reports its own error.
    const QString leftover = historyFileMove::leftoverCompanion(historyFile);
    const bool moved = leftover.isEmpty() ? historyFileMove::move(historyFile, chosen.path, error) : false;
    if (!leftover.isEmpty())
        error = QStringLiteral("The history was not closed cleanly: ") + leftover + QStringLiteral(" is still there.");
    // On any failure, the old file is reopened in place and the window comes back before the error
    // is shown.
    if (!moved) {
        // Tracking goes on in the history that stayed where it was.
        startTrackerOn(historyFile);
        application.showMainWindow();
        KIV::msgBoxError(QStringLiteral("Unable to start a new history"), error,
                         QStringLiteral("preferencesWindow.newSessionButton"), QFileInfo(historyFile));
        return;
    }
    // Bound to the application rather than this window, so that closing the window at
    // once does not leave the program without a tracker.
    fw::CallLater(10, QCoreApplication::instance(), [] { relaunch(); });
}

// The fresh history is always sleepHistory.sqlite in the application support folder, whatever path
// the old one had; it gets a new tracker, and the main window reappears.
void preferencesWindow::relaunch()
{
    const QFileInfo support = KIV::folderAppSupport(kit::application());
    startTrackerOn(QDir(support.absoluteFilePath()).filePath(kHistoryFileName));
    historyApplication::current().showMainWindow();
}
