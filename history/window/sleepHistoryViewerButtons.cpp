// The toolbar's buttons: their images and what a press opens. The windows they open live
// on by themselves; the history window keeps no reference to them.
#include "history/window/sleepHistoryViewer.h"

#include "bridge/AppKitImages.h"
#include "controls/integration/NSScrollView.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/SegmentedButton.h"
#include "help/helpBook.h"
#include "history/infopanel/Infopanel.h"
#include "history/window/historyApplication.h"
#include "kit/ui/KIVAppearance.h"
#include "tracking/assertions/ui/wakeReasonDiscovery.h"
#include "tracking/nocturoDatabase.h"

namespace {

const QString kHelpIndexPage = QStringLiteral("index.html");

// Segment 0 shows the system symbol, or the application's own image where the desktop
// has no such symbol; the caption stays.
void setToolbarSegmentImage(fw::SegmentedButton& button, const QString& symbol, const QString& description,
                            const QString& fallback)
{
    if (ns::Ref<ns::Image> image = AppKit::NSImage_withSymbolNameAndFallBack(symbol, description, fallback))
        button.SetImage(image->image(), 0);
}

}

void sleepHistoryViewer::settingsButton_Open(fw::SegmentedButton& sender)
{
    setToolbarSegmentImage(sender, QStringLiteral("switch.2"), QStringLiteral("Settings"),
                           QStringLiteral("switch.2Template"));
}

void sleepHistoryViewer::currentButton_Open(fw::SegmentedButton& sender)
{
    setToolbarSegmentImage(sender, QStringLiteral("doc.text.below.ecg"), QStringLiteral("Sleep Check"),
                           QStringLiteral("doc.text.below.ecgTemplate"));
}

void sleepHistoryViewer::checkButton_Open(fw::SegmentedButton& sender)
{
    setToolbarSegmentImage(sender, QStringLiteral("checklist"), QStringLiteral("Sleep Check"),
                           QStringLiteral("checklistTemplate"));
}

// Every press makes a new editor; an open one is not looked for.
void sleepHistoryViewer::settingsButton_Pressed(fw::SegmentedButton&, int)
{
    historyApplication::current().showSettingsEditor(*this);
}

void sleepHistoryViewer::checkButton_Pressed(fw::SegmentedButton&, int)
{
    activateWindow();
    historyApplication::current().showSleepCheck(*this);
}

// With Option the rescan of the stored wake reasons of this window's history opens first;
// either way the sidebar follows the cleared selection back to the overview.
void sleepHistoryViewer::currentButton_Pressed(fw::SegmentedButton&, int)
{
    calendarViewLTR* calendar = calendarView1();
    if (optionKeyDown() && calendar && calendar->database) {
        auto* rescan = fw::Window::create<wakeReasonDiscovery>();
        // The window reads the history only while scan runs, so it needs no share of it.
        rescan->scan(std::shared_ptr<fw::Database>(std::shared_ptr<void>(), calendar->database));
        rescan->show();
    }
    if (calendar && calendar->selectedItem())
        calendar->setSelectedItem(nullptr);
}

void sleepHistoryViewer::helpButton_Action(fw::PushButton&)
{
    if (optionKeyDown()) {
        KIV::toggleTheme(*this);
        return;
    }
    NSScrollView* scroller = sidebarScroller();
    if (auto* info = scroller ? dynamic_cast<Infopanel*>(scroller->documentView()) : nullptr) {
        info->displayContextHelp();
        return;
    }
    help::showPage(kHelpIndexPage);
}
