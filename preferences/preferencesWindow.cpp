// The preferences window: the class, its open sequence and its window events.
#include "preferences/preferencesWindow.h"

#include "controls/animation/NSWindowCloseAnimation.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "kit/KIVSystem.h"
#include "kit/templateStrings.h"
#include "kit/ui/KIVLaunchOnLogin.h"
#include "preferences/preferencesApplication.h"
#include "preferences/preferencesToolbar.h"
#include "statusbar/statusBarHandler.h"

#include <QGuiApplication>

namespace {

// While this function is empty, optionKeyDown reads the real keyboard modifiers, where Qt reports
// Option as AltModifier.
std::function<bool()>& preferencesOptionKeyForTesting()
{
    static std::function<bool()> down;
    return down;
}

}

preferencesWindow::preferencesWindow(QWidget* parent) : fw::Window(parent)
{
    CreateControls();
}

preferencesWindow::~preferencesWindow()
{
    // Also a window deleted without closing no longer counts as open.
    isOpen = false;
}

bool preferencesWindow::optionKeyDown()
{
    if (const std::function<bool()>& down = preferencesOptionKeyForTesting())
        return down();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void preferencesWindow::setOptionKeyForTesting(std::function<bool()> down)
{
    preferencesOptionKeyForTesting() = std::move(down);
}

void preferencesWindow::Open()
{
    // isOpen is static and shared by every preferences window; Close and the destructor clear it.
    isOpen = true;
    setWindowTitle(templateStrings::kCaptionPreferences());

    if (toolbar() && mtoolie->Count() > 0) {
        updateToolbarIcons();
        mtoolie->setPressed(0);
    }


    // updating is raised while the switches are filled in from stored state. Handlers that check
    // it can then skip storing the very values they are being set to.
    updating = true;
    statusBarHandler* status = statusBarHandler::current();
    // With no status bar handler the mode is 0, so all three switches show off.
    const auto mode = [status] { return status ? status->mode() : 0; };
    // A switch is on only when every bit of its mask is set in the mode.
    statusHandlerShowIcon().setValue((mode() & statusBarHandler::kShowStatusItem) == statusBarHandler::kShowStatusItem);
    statusHandlerHideDockIcon().setValue((mode() & statusBarHandler::kHideDockIcon) == statusBarHandler::kHideDockIcon);
    statusHandlerHideWindows().setValue((mode() & statusBarHandler::kHideWindows) == statusBarHandler::kHideWindows);
    experimentalFeatures().setValue(preferencesApplication::current().experimentalFeatures());
    loadNotificationGrid();
    updating = false;

    // The experimental switch shows when it is already on, or when Option is held as the window
    // opens. When it is hidden, the General page's height marker moves to 45 below sonomaIsAPOS's
    // top to close the gap.
    experimentalFeatures().setVisible(experimentalFeatures().Value() || optionKeyDown());
    if (experimentalFeatures().isHidden())
        panelHeightIndicatorAt(kPageGeneral).setTop(sonomaIsAPOS().Top() + 45);
    // The content height follows the page the panel shows at open.
    setContentHeight(pageHeight(PagePanel1().Value()));
}

void preferencesWindow::Close()
{
    isOpen = false;
}

bool preferencesWindow::CancelClose(bool appQuitting)
{
    return closeAnimation().cancelClose(appQuitting);
}

bool preferencesWindow::KeyDown(const QString& key)
{
    // A one-character key with code 27, Escape, closes the window and counts as handled.
    if (key.size() == 1 && key.at(0).unicode() == 27) {
        close();
        return true;
    }
    return false;
}

void preferencesWindow::Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)areas;
    // The custom background is drawn only when the manager's mode is positive.
    if (NCWindowBackgroundManager::mode > 0)
        NCWBM().drawWindowBackground(*this, g);
}

void preferencesWindow::Activate()
{
    KIVLaunchOnLogin1().updateStatus();
}

void preferencesWindow::AddMenuHandlers()
{
    AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

bool preferencesWindow::_FileClose_Action()
{
    close();
    return true;
}
