// A history window that shows a history file: binding it to the file, and the two File
// menu commands that reach a file, Export and Show In Finder.
#include "history/window/sleepHistoryViewer.h"

#include "bridge/folderitemReference.h"
#include "bridge/nsObject.h"
#include "controls/integration/KLWindowRestoration.h"
#include "fw/Database.h"
#include "history/window/historyApplication.h"
#include "history/window/historyExport.h"
#include "history/window/historyFileOpening.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVWindowHelpers.h"
#include "tracking/nocturoDatabase.h"

#include <stdexcept>

std::optional<QFileInfo> sleepHistoryViewer::file() const
{
    return mfile ? mfile->folderitemValue() : std::nullopt;
}

void sleepHistoryViewer::setFile(const std::optional<QFileInfo>& file)
{
    if (!file)
        throw ns::NilObjectException("sleepHistoryViewer.file: no file to bind the window to");
    // The window keeps the path it opened, even when the file is moved afterwards.
    mfile = std::make_shared<folderitemReference>(*file, true);
    const ns::Ref<ns::Document> document = KIV::NSDocumentCreateFromFolderItem(*file);
    KIV::setNSDocument(*this, document.get());
    setWindowTitle(mfile->displayName());
    // The desktop's title bar has no second line: the subtitle follows the file's name.
    if (KIV::operatingSystemisAtLeastBigSur)
        setSubtitle(macInfo);
    // Windows reopened from the last run are already among the recent documents.
    if (KLWindowRestoration::status != KLWindowRestoration::statusValue::restoring)
        KIV::NSDocumentAddToRecentItems(document.get());
}

bool sleepHistoryViewer::openFile(const QFileInfo& file, QString& errorText)
{
    calendarViewLTR* calendar = calendarView1();
    if (!calendar)
        throw std::logic_error("sleepHistoryViewer.openFile: the window has no calendar");

    historyFileOpening::openedHistory opened = historyFileOpening::open(file.absoluteFilePath(), errorText);
    if (!opened.database)
        return false;
    fileDatabase = std::move(opened.database);
    calendar->database = fileDatabase.get();
    if (opened.hasConfiguration) {
        calendar->isMacBook = opened.hasBattery;
        macInfo = opened.overview;
    }
    try {
        updateList();
    } catch (const fw::DatabaseException& error) {
        errorText = historyFileOpening::errorText(error);
        return false;
    }
    overviewShow();
    return true;
}

bool sleepHistoryViewer::writeData(const QFileInfo& file, QString& errorText)
{
    (void)file;
    (void)errorText;
    return false;
}

bool sleepHistoryViewer::_FileExport_Action()
{
    // Only the live history is exported, whichever window asks; without a tracker there
    // is nothing to export and the command is left unhandled.
    const nocturoDatabase* live = historyApplication::current().trackerDatabase();
    if (!live) {
        KIV::log(QStringLiteral("sleepHistoryViewer.FileExport found no live history to export."));
        return false;
    }
    return historyExport::runExport(this, live->DatabaseFile());
}

bool sleepHistoryViewer::_FileShowInFinder_Action()
{
    if (const std::optional<QFileInfo> shown = file()) {
        KIV::showInFinder(*shown);
    } else if (const calendarViewLTR* calendar = calendarView1(); calendar && calendar->database) {
        KIV::showInFinder(QFileInfo(calendar->database->DatabaseFile()));
    }
    return true;
}

void sleepHistoryViewer::addFileMenuHandlers(fw::Window& window)
{
    const QPointer<sleepHistoryViewer> viewer(this);
    window.AddMenuHandler(QStringLiteral("FileExport"), [viewer] { return viewer && viewer->_FileExport_Action(); });
    window.AddMenuHandler(QStringLiteral("FileShowInFinder"),
                          [viewer] { return viewer && viewer->_FileShowInFinder_Action(); });
}
