// Keeping the window current: the reload of the newest period and the notifications the
// window listens to.
#include "history/window/sleepHistoryViewer.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "controls/dressing/asyncProgressWindow.h"
#include "controls/integration/NSScrollView.h"
#include "fw/Thread.h"
#include "history/infopanel/Infopanel.h"
#include "history/overview/overViewPanel.h"
#include "history/window/historyApplication.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/nocturoDatabase.h"

#include <QHash>
#include <stdexcept>

namespace {

// Prefers the defaults object held by Foundation when one has been set, and otherwise asks
// ns::UserDefaults for its standard one.
ns::UserDefaults& refreshDefaults()
{
    return Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                               : *ns::UserDefaults::standardUserDefaults();
}

}

// Walks the items from last to first, so both the order of the groups and the order inside each
// group are reversed. Items a1 (A), b1 (B), a2 (A) give titles A, B and groups [a2, a1], [b1].
// Each entry is dereferenced, so none may be null.
QList<QList<std::shared_ptr<shChartGroup>>> sleepHistoryViewer::groupItemsOfInterest(
    const std::vector<std::shared_ptr<shChartGroup>>& itemsOfInterest)
{
    // Titles in the order they first come up from the end; the sleep analysis may run
    // between passes, but it never touches the calendar's lists.
    QList<QString> titles;
    // QHash keeps no order, which is why the titles list records the order in which titles first
    // appear.
    QHash<QString, QList<std::shared_ptr<shChartGroup>>> byTitle;
    for (auto it = itemsOfInterest.rbegin(); it != itemsOfInterest.rend(); ++it) {
        const QString& title = (*it)->Title;
        // When the title is new, insert returns an iterator to the fresh empty list, so the append
        // below always goes into the hash entry in place.
        auto found = byTitle.find(title);
        if (found == byTitle.end()) {
            titles.append(title);
            found = byTitle.insert(title, {});
        }
        found->append(*it);
        // Gives other framework threads a turn on every item, so a long list does not hold the
        // thread for the whole pass.
        fw::Thread::yield();
    }
    QList<QList<std::shared_ptr<shChartGroup>>> groups;
    for (const QString& title : titles) {
        groups.append(byTitle.value(title));
        fw::Thread::yield();
    }
    return groups;
}

// Throws rather than returning quietly when there is no calendar. The calendar moves to its latest
// period, lays out and computes its averages before the overview panel is fed, so the panel reads
// overviewData and itemsOfInterest as they stand after that work.
void sleepHistoryViewer::updateList()
{
    calendarViewLTR* calendar = calendarView1();
    if (!calendar)
        throw std::logic_error("sleepHistoryViewer.updateList: the window has no calendar");
    calendar->showLast14Days();
    calendar->updateLayout();
    calendar->calculateDailyAverages();
    if (overViewPanel1())
        overViewPanel1()->setOverview(calendar->overviewData, groupItemsOfInterest(calendar->itemsOfInterest));
    if (sidebarScroller())
        sidebarScroller()->updateControlLcation();

    historyApplication& app = historyApplication::current();
    // The wake-up averages are written to the defaults only when this calendar shows the tracker's
    // own database, compared by pointer. A window on an opened file therefore never overwrites
    // them. overviewData must also be set, because it is read here.
    if (app.hasTracker() && calendar->database && app.trackerDatabase() == calendar->database && calendar->overviewData) {
        ns::UserDefaults& defaults = refreshDefaults();
        defaults.setDouble(calendar->overviewData->wakeupTimeAveragePercent, kWakeupTimeAveragePercentKey);
        defaults.setDouble(calendar->overviewData->wakeupTimeAverageRadius, kWakeUpTimeAverageRadiusKey);
    }
}

// Dispatches on the notification name, and ignores any name it does not list. The calendar is
// fetched once and may be null, so each branch that uses it checks it first.
void sleepHistoryViewer::notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2)
{
    calendarViewLTR* calendar = calendarView1();
    if (name == QLatin1String("asyncProgressView.show")) {
        if (progressView())
            progressView()->setVisible(true);
    } else if (name == QLatin1String("asyncProgressView.hide")) {
        // The list is rebuilt before the progress view is hidden, so the window shows the new data
        // as the progress view goes away.
        updateList();
        if (progressView())
            progressView()->setVisible(false);
    } else if (name == QLatin1String("infoPanelWakeReasonView.showOriginalReasons-changed") ||
               name == QLatin1String("sleepHistoryViewer.calendarView-needsRefreshing")) {
        updateList();
    } else if (name == QLatin1String("nocturo.note.written")) {
        // Only the window that shows the database written to: compared as objects.
        if (calendar && value2.canConvert<nocturoDatabase*>() && value2.value<nocturoDatabase*>() == calendar->database &&
            calendar->database) {
            updateList();
            // value1 is converted to a 64-bit number for the animation; a QVariant that cannot be
            // converted gives 0.
            calendar->displayNoteAddedAnimation(value1.toLongLong());
        }
    } else if (name == QLatin1String("sleepHistoryViewer.sidebar-updateSelectedItem")) {
        // Updates the panel only when a record is selected and the panel exists; otherwise the
        // sidebar is left as it is.
        if (calendar && calendar->selectedItem() && Infopanel1()) {
            Infopanel1()->setChartItem(calendar->selectedItem());
            if (sidebarScroller())
                sidebarScroller()->updateControlLcation();
        }
    } else if (name == QLatin1String("kCFLocaleCurrentLocaleDidChangeNotification")) {
        // The header column is refreshed before the reload, so the rebuilt list uses the new
        // locale's header.
        if (calendar)
            calendar->updateHeaderColumn();
        updateList();
    } else if (name == QLatin1String("nocturo.calendarViewLTR.viewModeChanged")) {
        if (calendar)
            calendar->viewModeChanged();
    } else if (name == QLatin1String("NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification")) {
        // sidebarNSVEV stays null where there are no effect views. The sidebar is repainted in any
        // case, so that sideBar_Paint switches between the solid and the translucent background.
        if (sidebarNSVEV)
            sidebarNSVEV->setHidden(reduceTransparency());
        if (sideBar())
            sideBar()->widget().update();
    }
}
