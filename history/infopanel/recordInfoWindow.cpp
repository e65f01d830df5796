/*
 * Builds a window from a close animation, a background manager, a scroll view and an info panel,
 * each kept in a QPointer so its accessor returns null once the control is deleted. The panel
 * starts outside the scroll view; Open makes it the scroll view's document, and each change of
 * scroller style resets its width. Closing is held back while the fade runs unless the application
 * is quitting, and the File Close menu item closes the window directly.
 */
#include "history/infopanel/recordInfoWindow.h"

#include "controls/animation/NSWindowCloseAnimation.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "controls/integration/NSScrollView.h"
#include "history/infopanel/Infopanel.h"
#include "kit/ui/MainMenuBar.h"

namespace {

constexpr int kRecordInfoWindowMinimum = 64;
constexpr int kRecordInfoWindowMaximum = 32000;

}

recordInfoWindow::recordInfoWindow()
{
    Layout();
    CreateControls();
}

void recordInfoWindow::Layout()
{
    setMenuBar(&MainMenuBar::instance());
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    // The title bar height, taken from the content origin, is added so the content area itself is
    // 64 high at minimum and 500 at start. The maximum gets no such addition.
    const int chrome = contentOrigin().y();
    setMinimumSize(kRecordInfoWindowMinimum, kRecordInfoWindowMinimum + chrome);
    setMaximumSize(kRecordInfoWindowMaximum, kRecordInfoWindowMaximum);
    resize(kWidth, kHeight + chrome);
}

void recordInfoWindow::CreateControls()
{
    _CreateControls0();
}

void recordInfoWindow::_CreateControls0()
{
    auto* fade = new NSWindowCloseAnimation(this);
    fade->setObjectName(QStringLiteral("closeAnimation"));
    mcloseAnimation = fade;

    auto* manager = new NCWindowBackgroundManager(this);
    manager->setObjectName(QStringLiteral("NCWBM"));
    mNCWBM = manager;

    auto* scroller = new NSScrollView(this);
    scroller->setObjectName(QStringLiteral("sidebarScroller"));
    scroller->setBounds(0, 0, kWidth, kHeight);
    scroller->setLocks(true, true, true, true);
    scroller->setHasVerticalScroller(true);
    scroller->setHasHorizontalScroller(false);
    scroller->setBorder(NSScrollView::NSNoBorder);
    scroller->setDrawsBackground(false);
    scroller->setAutomaticallyAdjustsContentInsets(false);
    scroller->liveScrollingViaTrackpad = true;
    scroller->setFocusPolicy(Qt::NoFocus);
    msidebarScroller = scroller;
    scroller->scrollerStyleChanged = [this, scroller] { sidebarScroller_scrollerStyleChanged(*scroller); };

    // Made beside the window's width; Open moves it into the scroll view.
    auto* panel = new Infopanel(this);
    panel->setObjectName(QStringLiteral("Infopanel1"));
    panel->setBounds(kWidth + 12, 0, kWidth, kHeight);
    panel->setLocks(true, true, false, false);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->isMacBook = false;
    mInfopanel1 = panel;
}

NSWindowCloseAnimation* recordInfoWindow::closeAnimation() const { return mcloseAnimation.data(); }
NCWindowBackgroundManager* recordInfoWindow::NCWBM() const { return mNCWBM.data(); }
NSScrollView* recordInfoWindow::sidebarScroller() const { return msidebarScroller.data(); }
Infopanel* recordInfoWindow::Infopanel1() const { return mInfopanel1.data(); }

void recordInfoWindow::sidebarScroller_scrollerStyleChanged(NSScrollView&)
{
    if (Infopanel* panel = Infopanel1())
        panel->setWidth(NSScrollView::overlaysContent() ? kWidth : kPanelWidthBesideScroller);
}

void recordInfoWindow::AddMenuHandlers()
{
    AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

void recordInfoWindow::Open()
{
    // The desktop has no window animation behaviours and no layer backing to switch on;
    // the fade on close is closeAnimation's.
    Infopanel1()->setVisible(true);
    sidebarScroller()->setDocumentView(Infopanel1());
}

bool recordInfoWindow::CancelClose(bool appQuitting)
{
    NSWindowCloseAnimation* fade = closeAnimation();
    // Returning true cancels this close and starts the fade. Quitting, a missing animation, or one
    // that declines to animate lets the close go ahead.
    if (appQuitting || !fade || !fade->shouldAnimate())
        return false;
    fade->animate();
    return true;
}

void recordInfoWindow::Paint(fw::Graphics& g, const fw::PaintAreas&)
{
    // The background is drawn only in a mode above 0, and only while the manager exists.
    if (NCWindowBackgroundManager::mode > 0 && NCWBM())
        NCWBM()->drawWindowBackground(*this, g);
}

bool recordInfoWindow::_FileClose_Action()
{
    close();
    return true;
}
