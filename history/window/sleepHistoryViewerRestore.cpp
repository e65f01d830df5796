// The history window in the window restoration (which record was selected, and whether
// it was the main window) and its answers to the native window events.
#include "history/window/sleepHistoryViewer.h"

#include "bridge/folderitemReference.h"
#include "bridge/nsDocument.h"
#include "bridge/nsValues.h"
#include "history/window/historyApplication.h"
#include "kit/ui/KIVWindowHelpers.h"
#include "tracking/items/shChartItem.h"

#include <QJsonObject>
#include <QScreen>
#include <QWindow>

#include <stdexcept>

namespace {

calendarViewLTR& restorationCalendar(const sleepHistoryViewer& window)
{
    calendarViewLTR* calendar = window.calendarView1();
    if (!calendar)
        throw std::logic_error("sleepHistoryViewer: the window has no calendar");
    return *calendar;
}

}

QJsonValue sleepHistoryViewer::storeData()
{
    const std::shared_ptr<shChartTimedItem> item = restorationCalendar(*this).selectedItem();
    if (!item || item->rowid == 0)
        return QJsonValue();
    return QJsonObject{{kSelectedItemKey, item->rowid}};
}

QString sleepHistoryViewer::classIdentifier()
{
    return kClassIdentifier;
}

void sleepHistoryViewer::restoreData(const QJsonValue& data, bool& placed)
{
    // The stored place is applied by the restoration after this.
    (void)placed;
    if (!mfile) {
        makeMainWindow();
        historyApplication::current().setMainWindow(this);
    }
    calendarViewLTR& calendar = restorationCalendar(*this);
    const QJsonValue stored = data.toObject().value(kSelectedItemKey);
    if (stored.isDouble()) {
        // Row ids start at 1: a 0 (or a value that is no whole number) finds nothing.
        const qint64 rowid = stored.toInteger();
        calendar.setSelectedItem(rowid != 0 ? calendar.findTimedItemViaRowID(rowid) : nullptr);
    }
    if (!calendar.selectedItem())
        overviewShow();
}

bool sleepHistoryViewer::doNotRestore()
{
    // The restoration asks this first when it saves the windows. A history file moved or
    // renamed while its window was open is represented by its new path from here on, so
    // that it is reopened from where it is now.
    if (const std::optional<QFileInfo> current = file();
        current && current->absoluteFilePath() != windowFilePath()) {
        setWindowFilePath(current->absoluteFilePath());
        if (ns::Document* document = KIV::NSDocument(*this))
            document->setFileURL(ns::URL::fileURLWithPath(current->absoluteFilePath()).get());
    }
    return false;
}

std::optional<QRect> sleepHistoryViewer::boundsFittingScreen(const QRect& bounds, const QRect& frame,
                                                             const QRect& visible)
{
    QRect fitted = bounds;
    if (fitted.height() > visible.height())
        fitted.setHeight(visible.height());
    if (fitted.width() > visible.width())
        fitted.setWidth(visible.width());
    // Measured on the frame as the window arrived: its title bar must not stay above the
    // area the window may use.
    if (frame.top() < visible.top())
        fitted.moveTop(fitted.top() + (visible.top() - frame.top()));
    if (fitted == bounds)
        return std::nullopt;
    return fitted;
}

void sleepHistoryViewer::NSWindow_didChangeScreen(quintptr window)
{
    auto* widget = reinterpret_cast<QWidget*>(window);
    if (!widget)
        return;
    const QWindow* native = widget->windowHandle();
    const QScreen* screen = native ? native->screen() : nullptr;
    if (!screen)
        return;
    if (const std::optional<QRect> fitted =
            boundsFittingScreen(widget->geometry(), widget->frameGeometry(), screen->availableGeometry()))
        widget->setGeometry(*fitted);
}

// The other native events ask nothing of a history window: sheets go where the system
// puts them and full screen keeps the system's presentation.
void sleepHistoryViewer::NSWindow_didChangeOcclusionState(quintptr) {}
void sleepHistoryViewer::NSWindow_willEnterFullScreen(quintptr) {}
void sleepHistoryViewer::NSWindow_willExitFullScreen(quintptr) {}
void sleepHistoryViewer::NSWindow_willMove(quintptr) {}
void sleepHistoryViewer::NSWindow_willStartLiveResize(quintptr) {}
void sleepHistoryViewer::NSWindow_willPositionSheetUsingRect(quintptr, quintptr, Foundation::NSRect&) {}
void sleepHistoryViewer::NSWindow_willUseFullScreenPresentationOptions(quintptr, quint64&) {}
void sleepHistoryViewer::NSWindow_newWindowForTab(quintptr) {}
