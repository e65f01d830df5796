/*
 * Builds the sleep history window. Layout sets the shared menu bar, a toolbar of fixed height and
 * the window's size limits, so the content origin is known. CreateControls then makes the
 * calendar, the sidebar and its scroller, the close animation, the progress overlay, the toolbar
 * buttons, two hidden panels and the background manager. Each control routes its events to the
 * window's handler methods through lambdas that capture the control itself. The wrapper classes
 * give embedded containers the window and their position in creation order, and placeInToolbar
 * later moves buttons into toolbar items by name.
 */
#include "history/window/sleepHistoryViewer.h"

#include "controls/animation/NSWindowCloseAnimation.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "controls/dressing/asyncProgressWindow.h"
#include "controls/integration/NSScrollView.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/SegmentedButton.h"
#include "history/infopanel/Infopanel.h"
#include "history/overview/overViewPanel.h"
#include "history/window/sleepHistoryToolbar.h"
#include "kit/ui/KIVControls.h"
#include "kit/ui/MainMenuBar.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>

// Each embedded container knows the window hosting it and its index among the window's
// controls; otherwise it is its base class.
class sleepHistoryViewer::_wrapper_calendarView1 : public calendarViewLTR {
public:
    // The window is held by QPointer, so Window() answers null once the window has been destroyed.
    _wrapper_calendarView1(sleepHistoryViewer& window, int index) : calendarViewLTR(&window), window_(&window), index_(index) {}
    sleepHistoryViewer* Window() const { return window_.data(); }
    int controlIndex() const { return index_; }

private:
    QPointer<sleepHistoryViewer> window_;
    int index_;
};

class sleepHistoryViewer::_wrapper_progressView : public asyncProgressWindow {
public:
    _wrapper_progressView(sleepHistoryViewer& window, int index)
        : asyncProgressWindow(&window), window_(&window), index_(index)
    {
    }
    sleepHistoryViewer* Window() const { return window_.data(); }
    int controlIndex() const { return index_; }

private:
    QPointer<sleepHistoryViewer> window_;
    int index_;
};

class sleepHistoryViewer::_wrapper_Infopanel1 : public Infopanel {
public:
    _wrapper_Infopanel1(sleepHistoryViewer& window, int index) : Infopanel(&window), window_(&window), index_(index) {}
    sleepHistoryViewer* Window() const { return window_.data(); }
    int controlIndex() const { return index_; }

private:
    QPointer<sleepHistoryViewer> window_;
    int index_;
};

class sleepHistoryViewer::_wrapper_overViewPanel1 : public overViewPanel {
public:
    _wrapper_overViewPanel1(sleepHistoryViewer& window, int index)
        : overViewPanel(&window), window_(&window), index_(index)
    {
    }
    sleepHistoryViewer* Window() const { return window_.data(); }
    int controlIndex() const { return index_; }

private:
    QPointer<sleepHistoryViewer> window_;
    int index_;
};

namespace {

constexpr int kHistoryWindowWidth = 1100;
constexpr int kHistoryWindowHeight = 600;
constexpr int kHistoryWindowMaximum = 32000;
// The toolbar keeps one height, so that window coordinates do not move when the
// controls go into its items.
constexpr int kHistoryToolbarHeight = 38;

// The sidebar: a canvas that hands its events to the window's handlers.
class historySideBarCanvas : public fw::Canvas {
public:
    historySideBarCanvas(sleepHistoryViewer& window) : fw::Canvas(&window), window_(window) {}

    // Each override forwards the event to the window's handler with this canvas as its first
    // argument.
    void Open() override { window_.sideBar_Open(*this); }
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override { window_.sideBar_Paint(*this, g, areas); }
    bool MouseDown(int x, int y) override { return window_.sideBar_MouseDown(*this, x, y); }
    void MouseMove(int x, int y) override { window_.sideBar_MouseMove(*this, x, y); }
    bool MouseWheel(int x, int y, int deltaX, int deltaY) override
    {
        return window_.sideBar_MouseWheel(*this, x, y, deltaX, deltaY);
    }

private:
    sleepHistoryViewer& window_;
};

// A momentary button of one segment, placed above the content until it goes into the
// toolbar.
fw::SegmentedButton* makeHistoryToolbarSegment(QWidget& window, const QString& name, int left, int top, int width,
                                               const QString& title)
{
    // Every segment button is 24 high and locked to the left and top, and with SelectNone a press
    // leaves no segment selected, so it acts as a momentary button.
    auto* button = new fw::SegmentedButton(&window);
    button->setObjectName(name);
    button->setBounds(left, top, width, 24);
    button->setLocks(true, true, false, false);
    button->SelectionStyle = fw::SegmentedButton::SelectNone;
    button->ButtonStyle = 0;
    button->setFocusPolicy(Qt::NoFocus);
    button->AddSegment(fw::SegmentedButton::Segment{title, width, false});
    // The single segment is added at the requested width and then resized to fit its title.
    button->ResizeSegmentsToFit();
    return button;
}

}

sleepHistoryViewer::sleepHistoryViewer()
{
    // Layout must come first: it creates the toolbar that CreateControls counts and that later
    // receives the buttons.
    Layout();
    CreateControls();
}

sleepHistoryViewer::~sleepHistoryViewer() = default;

void sleepHistoryViewer::Layout()
{
    setMenuBar(&MainMenuBar::instance());
    auto* toolbar = new sleepHistoryToolbar(this);
    toolbar->setFixedHeight(kHistoryToolbarHeight);
    mtoolie = toolbar;
    setToolbar(toolbar);
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    // The height of the chrome above the content is added so that the content area itself is at
    // least 1100 by 600; a chrome of 60, for example, gives a minimum window of 1100 by 660.
    const int chrome = contentOrigin().y();
    setMinimumSize(kHistoryWindowWidth, kHistoryWindowHeight + chrome);
    setMaximumSize(kHistoryWindowMaximum, kHistoryWindowMaximum);
    resize(kHistoryWindowWidth, kHistoryWindowHeight + chrome);
}

void sleepHistoryViewer::CreateControls()
{
    _CreateControls0();
}

void sleepHistoryViewer::_CreateControls0()
{
    // The index counts every control in creation order, with ++index for controls that have no
    // wrapper: calendar 0, progressView 4, Infopanel1 9, overViewPanel1 10, and the toolbar in
    // slot 5.
    int index = 0;
    auto* calendar = new _wrapper_calendarView1(*this, index++);
    calendar->setObjectName(QStringLiteral("calendarView1"));
    calendar->setBounds(0, 0, 800, 600);
    // Locked on all four sides, the calendar grows with the window, while the 300-wide sidebar is
    // locked on every side but the left and so stays at the right-hand edge.
    calendar->setLocks(true, true, true, true);
    mcalendarView1 = calendar;
    calendar->selectionChanged = [this, calendar] { calendarView1_selectionChanged(*calendar); };
    calendar->showDetailedInfo = [this, calendar](const std::shared_ptr<shchartItem>& item) {
        calendarView1_showDetailedInfo(*calendar, item);
    };
    calendar->doubleClicked = [this, calendar](const std::shared_ptr<shchartItem>& item) {
        calendarView1_doubleClicked(*calendar, item);
    };

    auto* bar = new historySideBarCanvas(*this);
    ++index;
    bar->setObjectName(QStringLiteral("sideBar"));
    bar->setBounds(800, 0, 300, 600);
    bar->setLocks(false, true, true, true);
    bar->setAttribute(Qt::WA_TranslucentBackground);
    msideBar = bar;

    auto* scroller = new NSScrollView(bar);
    ++index;
    scroller->setObjectName(QStringLiteral("sidebarScroller"));
    scroller->setBounds(800, 0, 300, 600);
    scroller->setLocks(true, true, true, true);
    scroller->setHasVerticalScroller(true);
    scroller->setHasHorizontalScroller(false);
    scroller->setDrawsBackground(false);
    scroller->setBorder(NSScrollView::NSNoBorder);
    scroller->setAutomaticallyAdjustsContentInsets(false);
    // Live scrolling via the trackpad is turned off for the sidebar scroller.
    scroller->liveScrollingViaTrackpad = false;
    msidebarScroller = scroller;
    scroller->scrollerStyleChanged = [this, scroller] { sidebarScroller_scrollerStyleChanged(*scroller); };

    auto* fade = new NSWindowCloseAnimation(this);
    ++index;
    fade->setObjectName(QStringLiteral("closeAnimation"));
    mcloseAnimation = fade;

    auto* overlay = new _wrapper_progressView(*this, index++);
    overlay->setObjectName(QStringLiteral("progressView"));
    overlay->setBounds(20, 20, 270, 36);
    overlay->setLocks(true, true, false, false);
    // The progress overlay starts hidden.
    overlay->setVisible(false);
    mprogressView = overlay;
    overlay->OpenHandler = [this, overlay] { progressView_Open(*overlay); };

    // The toolbar takes up an index slot even though it is not made here, so the controls after it
    // keep their positions.
    ++index;  // toolie, made by Layout

    // A negative top places the button above the content area until placeInToolbar moves it.
    auto* settings = makeHistoryToolbarSegment(*this, QStringLiteral("settingsButton"), 369, -103, 140,
                                               QStringLiteral("Sleep Settings"));
    ++index;
    msettingsButton = settings;
    settings->PressedHandler = [this, settings](int segment) { settingsButton_Pressed(*settings, segment); };
    settings->OpenHandler = [this, settings] { settingsButton_Open(*settings); };

    auto* current =
        makeHistoryToolbarSegment(*this, QStringLiteral("currentButton"), 521, -103, 104, QStringLiteral("Overview"));
    ++index;
    mcurrentButton = current;
    current->PressedHandler = [this, current](int segment) { currentButton_Pressed(*current, segment); };
    current->OpenHandler = [this, current] { currentButton_Open(*current); };

    auto* help = new fw::PushButton(this);
    ++index;
    help->setObjectName(QStringLiteral("helpButton"));
    help->setBounds(646, -99, 30, 25);
    help->setLocks(true, true, false, false);
    help->setIcon(QApplication::style()->standardIcon(QStyle::SP_TitleBarContextHelpButton));
    help->setFocusPolicy(Qt::NoFocus);
    mhelpButton = help;
    help->ActionHandler = [this, help] { helpButton_Action(*help); };

    auto* info = new _wrapper_Infopanel1(*this, index++);
    info->setObjectName(QStringLiteral("Infopanel1"));
    // The info panel and the overview panel start hidden, placed outside the calendar's area.
    info->setBounds(724, -312, 300, 300);
    info->setLocks(true, true, false, false);
    info->setVisible(false);
    mInfopanel1 = info;

    auto* overview = new _wrapper_overViewPanel1(*this, index++);
    overview->setObjectName(QStringLiteral("overViewPanel1"));
    overview->setBounds(1036, 0, 300, 492);
    overview->setLocks(true, true, false, false);
    overview->setVisible(false);
    moverViewPanel1 = overview;

    auto* check =
        makeHistoryToolbarSegment(*this, QStringLiteral("checkButton"), 226, -103, 120, QStringLiteral("Sleep Check"));
    ++index;
    mcheckButton = check;
    check->PressedHandler = [this, check](int segment) { checkButton_Pressed(*check, segment); };
    check->OpenHandler = [this, check] { checkButton_Open(*check); };

    auto* manager = new NCWindowBackgroundManager(this);
    manager->setObjectName(QStringLiteral("NCWBM"));
    mNCWBM = manager;
}

calendarViewLTR* sleepHistoryViewer::calendarView1() const { return mcalendarView1.data(); }
fw::Canvas* sleepHistoryViewer::sideBar() const { return msideBar.data(); }
NSScrollView* sleepHistoryViewer::sidebarScroller() const { return msidebarScroller.data(); }
NSWindowCloseAnimation* sleepHistoryViewer::closeAnimation() const { return mcloseAnimation.data(); }
asyncProgressWindow* sleepHistoryViewer::progressView() const { return mprogressView.data(); }
sleepHistoryToolbar* sleepHistoryViewer::toolie() const { return mtoolie.data(); }
fw::SegmentedButton* sleepHistoryViewer::settingsButton() const { return msettingsButton.data(); }
fw::SegmentedButton* sleepHistoryViewer::currentButton() const { return mcurrentButton.data(); }
fw::PushButton* sleepHistoryViewer::helpButton() const { return mhelpButton.data(); }
Infopanel* sleepHistoryViewer::Infopanel1() const { return mInfopanel1.data(); }
overViewPanel* sleepHistoryViewer::overViewPanel1() const { return moverViewPanel1.data(); }
fw::SegmentedButton* sleepHistoryViewer::checkButton() const { return mcheckButton.data(); }
NCWindowBackgroundManager* sleepHistoryViewer::NCWBM() const { return mNCWBM.data(); }

// Nothing happens without a toolbar, and the control is shown only when an item of that name
// exists; otherwise it stays as it was.
void sleepHistoryViewer::placeInToolbar(QWidget& control, const QString& itemName)
{
    sleepHistoryToolbar* toolbar = toolie();
    if (!toolbar)
        return;
    if (toolbar->setItemView(itemName, control) >= 0)
        control.show();
}

// Both panels get the same width, and a panel that is gone is skipped.
void sleepHistoryViewer::setPanelWidths(int width)
{
    if (Infopanel* info = Infopanel1())
        info->setWidth(width);
    if (overViewPanel* overview = overViewPanel1())
        overview->setWidth(width);
}

// The base class handles the event first, and its answer is returned unchanged; a move to a screen
// of another scale additionally calls ScaleFactorChanged.
bool sleepHistoryViewer::event(QEvent* event)
{
    const bool handled = fw::Window::event(event);
    // A move to a screen of another scale.
    if (event->type() == QEvent::ScreenChangeInternal)
        ScaleFactorChanged();
    return handled;
}
