// The calendar's selection and the sidebar: the record info panel for a selected record,
// the overview panel otherwise, and the windows opened for one record.
#include "history/window/sleepHistoryViewer.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "controls/dressing/asyncProgressWindow.h"
#include "controls/integration/NSScrollView.h"
#include "fw/Text.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/Graphics.h"
#include "fw/ui/SegmentedButton.h"
#include "history/calendar/calendarSystemColors.h"
#include "history/infopanel/Infopanel.h"
#include "history/infopanel/recordInfoWindow.h"
#include "history/overview/overViewPanel.h"
#include "history/window/historyApplication.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVDrawing.h"
#include "tracking/eventReport.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace {

// The context string that both error dialogs in highlightRecordViaRowID pass along.
const QString kHighlightErrorContext = QStringLiteral("sleepHistoryViewer.highlightRecordViaRowID");
// The defaults key that reduceTransparency reads in place of a system setting.
const QString kReduceTransparencyKey = QStringLiteral("accessibilityDisplayShouldReduceTransparency");

// Does nothing when either the item or the database is null; otherwise it has the item collect its
// information from that database.
void loadSidebarItem(const std::shared_ptr<shChartTimedItem>& item, nocturoDatabase* database)
{
    if (item && database)
        item->collectInformation(*database);
}

// Background and separator of the sidebar with reduced transparency, per appearance and
// activity.
QColor sidebarSolidBackground(bool dark, bool active)
{
    // Four fixed colours: dark or light appearance, each crossed with an active or inactive
    // window.
    if (dark)
        return active ? QColor(26, 33, 42) : QColor(25, 25, 25);
    return active ? QColor(212, 222, 229) : QColor(230, 230, 230);
}

}

bool sleepHistoryViewer::reduceTransparency()
{
    // The desktop does not tell programs about Reduce Transparency; the user default
    // stands in for it.
    const ns::UserDefaults& defaults = Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                                                           : *ns::UserDefaults::standardUserDefaults();
    return defaults.boolForKey(kReduceTransparencyKey);
}

// The item is loaded even when the selection came from the overview panel, so its data is ready
// whoever shows it. The sidebar itself is switched only for selections made in the calendar. An
// empty selection brings back the overview.
void sleepHistoryViewer::calendarView1_selectionChanged(calendarViewLTR& sender)
{
    const std::shared_ptr<shChartTimedItem> item = sender.selectedItem();
    nocturoDatabase* database = sender.database;
    // The containing sleep is loaded before the item itself.
    if (const auto* darkWake = dynamic_cast<const shChartDarkWake*>(item.get()); darkWake && darkWake->screenEvent())
        loadSidebarItem(darkWake->screenEvent(), database);
    else if (const auto* note = dynamic_cast<const shChartNote*>(item.get()); note && note->parent)
        loadSidebarItem(note->parent, database);
    loadSidebarItem(item, database);

    if (fromOverviewPanel)
        return;
    if (!item) {
        overviewShow();
        return;
    }
    Infopanel* info = Infopanel1();
    // Leaves the panel alone when it already shows this item, so it is not reset. overviewShow
    // clears the item so that selecting the same record again passes this check.
    if (!info || info->chartItem() == item)
        return;
    // The panel gets isMacBook and overviewData before setChartItem, so the item is shown with
    // this calendar's values.
    info->isMacBook = sender.isMacBook;
    info->overviewData = sender.overviewData;
    info->setChartItem(item);
    info->setVisible(true);
    if (overViewPanel1())
        overViewPanel1()->setVisible(false);
    if (sidebarScroller())
        sidebarScroller()->setDocumentView(info);
    // The button is enabled while a record is shown, and overviewShow disables it again.
    if (currentButton())
        currentButton()->setEnabled(true);
}

// Clearing the panel's item first keeps the equality check in calendarView1_selectionChanged from
// skipping the next selection of the same record.
void sleepHistoryViewer::overviewShow()
{
    if (Infopanel1())
        Infopanel1()->setChartItem(nullptr);
    if (overViewPanel1())
        overViewPanel1()->setVisible(true);
    if (Infopanel1())
        Infopanel1()->setVisible(false);
    // The scroller's document view is switched only when there is an overview panel to put in it.
    if (sidebarScroller() && overViewPanel1())
        sidebarScroller()->setDocumentView(overViewPanel1());
    if (currentButton())
        currentButton()->setEnabled(false);
}

void sleepHistoryViewer::calendarView1_showDetailedInfo(calendarViewLTR&, const std::shared_ptr<shchartItem>& item)
{
    showDetailedInfo(item);
}

// Only a chart group can be reported on, and only when there is a calendar with a database. A
// report viewer already open for the group's row id is reused when showOpenReportViewer returns
// true; otherwise a new report is built from the group and the database.
void sleepHistoryViewer::showDetailedInfo(const std::shared_ptr<shchartItem>& item)
{
    auto* group = dynamic_cast<shChartGroup*>(item.get());
    calendarViewLTR* calendar = calendarView1();
    if (!group || !calendar || !calendar->database)
        return;
    historyApplication& app = historyApplication::current();
    if (app.showOpenReportViewer(group->rowid))
        return;
    app.showReportViewer(eventReport::createReportFromChartGroup(*group, *calendar->database));
}

// Looks for an open record window that shows the same row id and brings it forward. Only when none
// is found does it create one: it loads the group first, sets up the panel the same way the
// sidebar does, and uses the start date as the title when there is one.
void sleepHistoryViewer::calendarView1_doubleClicked(calendarViewLTR& sender, const std::shared_ptr<shchartItem>& item)
{
    const auto group = std::dynamic_pointer_cast<shChartGroup>(item);
    if (!group)
        return;
    for (fw::Window* window : fw::Window::openWindows()) {
        auto* open = dynamic_cast<recordInfoWindow*>(window);
        if (open && open->Infopanel1() && open->Infopanel1()->chartItem() &&
            open->Infopanel1()->chartItem()->rowid == group->rowid) {
            open->show();
            open->raise();
            return;
        }
    }
    auto* window = fw::Window::create<recordInfoWindow>();
    loadSidebarItem(group, sender.database);
    Infopanel* panel = window->Infopanel1();
    panel->isMacBook = sender.isMacBook;
    panel->overviewData = sender.overviewData;
    panel->setChartItem(group);
    if (group->startDate)
        window->setWindowTitle(calendarViewBase::displayDateTime(*group->startDate));
    window->sidebarScroller()->updateControlLcation();
    window->show();
}

// Reports problems in error dialogs instead of throwing: one when there is no calendar, and one
// when no timed item has the given row id.
void sleepHistoryViewer::highlightRecordViaRowID(qint64 rowID)
{
    calendarViewLTR* calendar = calendarView1();
    if (!calendar) {
        KIV::msgBoxError(QStringLiteral("There was a problem highlighting the record"),
                         QStringLiteral("The window's calendar is NIL, when it shouldn't be."), kHighlightErrorContext);
        return;
    }
    if (std::shared_ptr<shChartTimedItem> item = calendar->findTimedItemViaRowID(rowID)) {
        calendar->setSelectedItem(item);
        return;
    }
    KIV::msgBoxError(QStringLiteral("Unable to find the item"),
                     QStringLiteral("We were unable to find the item with database record id ") +
                         QString::number(rowID) + QStringLiteral("."),
                     kHighlightErrorContext);
}

// When an effect view is made, it is hidden at once if reduced transparency is on, so the solid
// background that sideBar_Paint draws shows instead.
void sleepHistoryViewer::sideBar_Open(fw::Canvas& sender)
{
    // The desktop has no visual-effect views: sidebarNSVEV stays null and the window's
    // background shows through the sidebar.
    sidebarNSVEV = KIV::addNSVisualEffectView(&sender.widget(), 7, 1, 0, sender.Width() - 1, sender.Height(), false, 0);
    if (sidebarNSVEV)
        sidebarNSVEV->setHidden(reduceTransparency());
}

// The solid background is painted only when reduced transparency is on. In both cases a one-pixel
// separator column is drawn at the left edge, on top of the background.
void sleepHistoryViewer::sideBar_Paint(fw::Canvas& sender, fw::Graphics& g, const fw::PaintAreas&)
{
    QPainter& p = g.painter();
    const bool dark = KIV::isDark(sender.widget());
    QColor separator;
    if (reduceTransparency()) {
        // The active or inactive colour is chosen from the window's activity at the time it is
        // painted.
        p.fillRect(QRect(0, 0, sender.Width() - 1, sender.Height()), sidebarSolidBackground(dark, isActiveWindow()));
        separator = dark ? calendarSystemColors::named(QStringLiteral("tertiaryLabelColor"), true)
                         : calendarSystemColors::textColor(false);
    } else {
        // The system's separatorColor of each appearance.
        separator = dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
    }
    p.fillRect(QRect(0, 0, 1, sender.Height()), separator);
}

bool sleepHistoryViewer::sideBar_MouseDown(fw::Canvas&, int, int)
{
    return true;
}

void sleepHistoryViewer::sideBar_MouseMove(fw::Canvas&, int, int) {}

bool sleepHistoryViewer::sideBar_MouseWheel(fw::Canvas&, int, int, int, int)
{
    return true;
}

void sleepHistoryViewer::sidebarScroller_scrollerStyleChanged(NSScrollView&)
{
    // The sidebar panels are 300 wide with overlay scrollers and 285 otherwise, and the sidebar is
    // repainted for the new style.
    setPanelWidths(NSScrollView::overlaysContent() ? 300 : 285);
    if (sideBar())
        sideBar()->widget().update();
}

void sleepHistoryViewer::progressView_Open(asyncProgressWindow& sender)
{
    // The effect is parented to the progress window, and setGraphicsEffect hands ownership of it
    // to that window.
    auto* shadow = new QGraphicsDropShadowEffect(&sender);
    shadow->setOffset(0, 3);
    shadow->setBlurRadius(6);
    shadow->setColor(QColor(0, 0, 0, 102));
    sender.setGraphicsEffect(shadow);
}
