// The history window's side of the shared menu bar: its items by name, the handlers it
// registers and the items whose state follows this window.
#include "history/window/sleepHistoryViewer.h"

#include "bridge/nsObject.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/TextArea.h"
#include "history/notes/manualNoteEntry.h"
#include "history/window/historyApplication.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/trackingApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

namespace {

std::function<bool()>& historyOptionKeyOverride()
{
    static std::function<bool()> down;
    return down;
}

fw::MenuItem* historyMenuItemNamed(const fw::MainMenuBar* bar, const QString& name)
{
    if (!bar)
        throw ns::NilObjectException("sleepHistoryViewer: the window has no menu bar");
    return bar->Child(name);
}

}

#define SLEEPHISTORYVIEWER_MENU_ACCESSOR(name)                                                                         \
    fw::MenuItem* sleepHistoryViewer::name() const                                                                     \
    {                                                                                                                  \
        return historyMenuItemNamed(MenuBar(), QStringLiteral(#name));                                                 \
    }
SLEEPHISTORYVIEWER_MENU_ITEMS(SLEEPHISTORYVIEWER_MENU_ACCESSOR)
#undef SLEEPHISTORYVIEWER_MENU_ACCESSOR

bool sleepHistoryViewer::optionKeyDown()
{
    if (historyOptionKeyOverride())
        return historyOptionKeyOverride()();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void sleepHistoryViewer::setOptionKeyForTesting(std::function<bool()> down)
{
    historyOptionKeyOverride() = std::move(down);
}

void sleepHistoryViewer::AddMenuHandlers()
{
    // Closed windows delete themselves, and the registrations go with them.
    AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    addFileMenuHandlers(*this);
    AddMenuHandler(QStringLiteral("ViewPreviousTab"), [this] { return _ViewPreviousTab_Action(); });
    AddMenuHandler(QStringLiteral("ViewMoveTabtoWindow"), [this] { return _ViewMoveTabtoWindow_Action(); });
    AddMenuHandler(QStringLiteral("ViewNextTab"), [this] { return _ViewNextTab_Action(); });
    AddMenuHandler(QStringLiteral("EditPasteAndMatchStyle"), [this] { return _EditPasteAndMatchStyle_Action(); });
    AddMenuHandler(QStringLiteral("viewLastSleep"), [this] { return _viewLastSleep_Action(); });
    AddMenuHandler(QStringLiteral("ViewGetdetailedInfo"), [this] { return _ViewGetdetailedInfo_Action(); });
    AddMenuHandler(QStringLiteral("ViewRefresh"), [this] { return _ViewRefresh_Action(); });
    AddMenuHandler(QStringLiteral("viewShowWelcomescreen"), [this] { return _viewShowWelcomescreen_Action(); });
    AddMenuHandler(QStringLiteral("EditInsertnote"), [this] { return _EditInsertnote_Action(); });
    AddMenuHandler(QStringLiteral("ViewShowViewOptions"), [this] { return _ViewShowViewOptions_Action(); });
}

// Items that no handler's registration enables: each is read afresh from the window.
// Refresh and Paste and Match Style are left disabled.
void sleepHistoryViewer::EnableMenuItems()
{
    if (mfile || optionKeyDown())
        FileShowInFinder()->setEnabled(true);
    EditFind()->setEnabled(true);
    EditFindNext()->setEnabled(true);
    const calendarViewLTR* calendar = calendarView1();
    ViewGetdetailedInfo()->setEnabled(calendar && calendar->selectedItem());
    if (historyApplication::current().mainWindow() == this)
        FileExport()->setEnabled(true);
}

bool sleepHistoryViewer::_FileClose_Action()
{
    close();
    return true;
}

// History windows never join window tabs on this desktop, so the tab commands have
// nothing to move.
bool sleepHistoryViewer::_ViewPreviousTab_Action()
{
    return true;
}

bool sleepHistoryViewer::_ViewMoveTabtoWindow_Action()
{
    return true;
}

bool sleepHistoryViewer::_ViewNextTab_Action()
{
    return true;
}

bool sleepHistoryViewer::_EditPasteAndMatchStyle_Action()
{
    auto* area = dynamic_cast<fw::TextArea*>(QApplication::focusWidget());
    if (!area || area->window() != this)
        return false;
    area->insertPlainText(QGuiApplication::clipboard()->text());
    return true;
}

bool sleepHistoryViewer::_viewLastSleep_Action()
{
    showLastSleep();
    return true;
}

void sleepHistoryViewer::showLastSleep()
{
    const std::unique_ptr<KIVMethodTracker> trail = trackingApplication::methodTrail(
        QStringLiteral("sleepHistoryViewer.showLastSleep"), QStringLiteral("checking shchartgroups"));
    calendarViewLTR* calendar = calendarView1();
    if (!calendar)
        throw ns::NilObjectException("sleepHistoryViewer.showLastSleep: the window has no calendar");

    // Rows are appended as they are recorded, so the largest row id is the latest sleep.
    // The comparison is strict: a plain sleep keeps its place against a notable one with
    // the same row id, and a row id of 0 or less never wins.
    qint64 largest = 0;
    std::shared_ptr<shChartGroup> latest;
    for (const std::shared_ptr<shChartGroup>& sleep : calendar->screenOff) {
        if (sleep && sleep->rowid > largest) {
            largest = sleep->rowid;
            latest = sleep;
        }
    }
    trackingApplication::checkpoint(trail, QStringLiteral("checking shchartTimedItem (items of Interest)"));
    for (const std::shared_ptr<shChartGroup>& item : calendar->itemsOfInterest) {
        if (dynamic_cast<const shChartScreenEvent*>(item.get()) && item->rowid > largest) {
            largest = item->rowid;
            latest = item;
        }
    }
    if (!latest)
        return;
    trackingApplication::checkpoint(trail, QStringLiteral("Setting Calendar.selected to lastSleep"));
    calendar->setSelectedItem(latest);
}

// A note, or nothing selected, has no detailed information to show.
bool sleepHistoryViewer::_ViewGetdetailedInfo_Action()
{
    const calendarViewLTR* calendar = calendarView1();
    const std::shared_ptr<shChartTimedItem> item = calendar ? calendar->selectedItem() : nullptr;
    if (std::dynamic_pointer_cast<shChartGroup>(item))
        showDetailedInfo(item);
    return true;
}

bool sleepHistoryViewer::_ViewRefresh_Action()
{
    updateList();
    return true;
}

bool sleepHistoryViewer::_viewShowWelcomescreen_Action()
{
    historyApplication::current().showSkippableWelcomeWindow(*this);
    return true;
}

// The note goes into the history this window shows: the live one in the main window,
// the opened file in a document window.
bool sleepHistoryViewer::_EditInsertnote_Action()
{
    auto* sheet = fw::Window::create<manualNoteEntry>();
    sheet->database = calendarView1() ? calendarView1()->database : nullptr;
    sheet->ShowWithin(*this);
    return true;
}

bool sleepHistoryViewer::_ViewShowViewOptions_Action()
{
    historyApplication::current().showViewOptions(*this);
    return true;
}
