/*
 * Handles the popover's buttons and the refresh of its list. Each button handler switches the
 * update timer off, brings up the history application's main window, activates the application
 * through the current status bar handler when there is one, and closes the popover.
 * UpdateSleepCheck records checkpoints on a method trail and then refills the list of assertions.
 */
#include "statusbar/statusBarInfoWindow.h"

#include "statusbar/applicationActivation.h"
#include "statusbar/statusBarHandler.h"
#include "statusbar/statusPopoverTexts.h"

#include "fw/Timer.h"
#include "fw/ui/PushButton.h"
#include "history/window/historyApplication.h"
#include "history/window/sleepHistoryViewer.h"
#include "sleepcheck/sleepCheckWindow13.h"
#include "tracking/assertions/powerManagement.h"
#include "tracking/trackingApplication.h"

namespace {

// Does nothing when no status bar handler is current.
void activateThroughStatusHandler()
{
    if (statusBarHandler* handler = statusBarHandler::current())
        handler->applicationActivate();
}

}

void statusBarInfoWindow::addSettingsWarnings()
{
    const ns::Ref<ns::Dictionary> settings = powerManagement::copyCurrentSettings();
    for (const QString& warning : statusPopoverTexts::settingsWarnings(settings.get()))
        simpleList_->appendCell(warning);
}

void statusBarInfoWindow::UpdateSleepCheck(bool firstFill)
{
    // No trail once quitting has begun: the refresh goes on without one.
    const std::unique_ptr<KIVMethodTracker> trail = trackingApplication::methodTrail(
        QStringLiteral("statusBarInfoWindow.UpdateSleepCheck"), QStringLiteral("Resetting list view"));
    // Without the list there is nothing to refill, and no checkpoint is recorded.
    if (!simpleList_)
        return;
    trackingApplication::checkpoint(trail, QStringLiteral("Checking system settings"));
    trackingApplication::checkpoint(trail, QStringLiteral("Listing active assertions"));
    displayCurrentAssertions_New(firstFill);
}

void statusBarInfoWindow::showNocturo_Open()
{
    // The button is only ever enabled here, and only while the application is not active. When the
    // application is active, the button keeps whatever state it had.
    if (!applicationActivation::current().isActive())
        showNocturo_->setEnabled(true);
}

void statusBarInfoWindow::showNocturo_Action()
{
    updateTimer_->setRunMode(fw::Timer::RunModes::Off);
    activateThroughStatusHandler();
    historyApplication::current().showMainWindow();
    closePopover();
}

void statusBarInfoWindow::moreInfoButton_Action()
{
    updateTimer_->setRunMode(fw::Timer::RunModes::Off);
    // The last sleep is opened only when the main window is a sleepHistoryViewer; any other main
    // window is left as shown.
    historyApplication::current().showMainWindow();
    if (auto* viewer = dynamic_cast<sleepHistoryViewer*>(historyApplication::current().mainWindow()))
        viewer->showLastSleep();
    activateThroughStatusHandler();
    closePopover();
}

void statusBarInfoWindow::buttonSleepCheck_Action()
{
    updateTimer_->setRunMode(fw::Timer::RunModes::Off);
    historyApplication::current().showMainWindow();
    activateThroughStatusHandler();
    // There is at most one sleep check window: while one is open, none is made. A new one is shown
    // within the history main window when there is one, and on its own otherwise.
    if (!sleepCheckWindow13::windowIsOpen()) {
        auto* check = fw::Window::create<sleepCheckWindow13>();
        if (fw::Window* history = historyApplication::current().mainWindow())
            check->ShowWithin(*history);
        else
            check->show();
    }
    closePopover();
}
