/*
 * Builds the left-to-right calendar's controls and ties them together. The calendar creates a
 * native scroll view, a grid canvas, a page switcher inside the grid, an hour header canvas, a
 * hidden cache canvas and a rippler. When the scroll view opens, it takes the grid as its document
 * view, and the grid then follows the calendar's size rather than its new parent's. Each scroll
 * sets the header's top to the grid's, so the hour labels move with the rows. The two canvases
 * pass framework events to the calendar's handlers according to their role, and the two view
 * preferences are saved to the user defaults as soon as they are set.
 */
#include "history/calendar/calendarViewLTR.h"

#include "bridge/Foundation.h"
#include "bridge/nsObject.h"
#include "bridge/nsUserDefaults.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "controls/integration/NSScrollView.h"
#include "fw/ui/CanvasView.h"
#include "fw/ui/SegmentedButton.h"

#include <QPaintEvent>
#include <QPainter>
#include <QEvent>
#include <QResizeEvent>
#include <algorithm>


namespace {

// Writes to Foundation's standard defaults object when one is set, and otherwise to
// standardUserDefaults. The value is stored under the key at once.
void writeCalendarLTRPreference(bool value, const QString& key)
{
    ns::UserDefaults& defaults = Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                                                     : *ns::UserDefaults::standardUserDefaults();
    defaults.setBool(value, key);
}

// The grid and the hour header: canvases that hand their framework events to the
// calendar's handlers.
class calendarLTRForwardingCanvas : public fw::Canvas {
public:
    enum class Role { grid, header };

    calendarLTRForwardingCanvas(calendarViewLTR& owner, QWidget* parent, Role role)
        : fw::Canvas(parent), owner_(owner), role_(role)
    {
    }

    // Only the grid calls the calendar's open handler, and it does so before the canvas's own Open
    // runs.
    void Open() override
    {
        if (role_ == Role::grid)
            owner_.calendarGrid_Open(*this);
        fw::Canvas::Open();
    }
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override
    {
        if (role_ == Role::grid)
            owner_.calendarGrid_Paint(*this, g, areas);
        else
            owner_.headerColumn_Paint(*this, g, areas);
    }
    // Every handler acts only for the grid role. The header answers false or does nothing, so it
    // never claims a press, key or menu.
    bool MouseDown(int x, int y) override { return role_ == Role::grid && owner_.calendarGrid_MouseDown(*this, x, y); }
    void MouseMove(int x, int y) override
    {
        if (role_ == Role::grid)
            owner_.calendarGrid_MouseMove(*this, x, y);
    }
    void MouseDrag(int x, int y) override
    {
        if (role_ == Role::grid)
            owner_.calendarGrid_MouseDrag(*this, x, y);
    }
    void MouseUp(int x, int y) override
    {
        if (role_ == Role::grid)
            owner_.calendarGrid_MouseUp(*this, x, y);
    }
    void MouseExit() override
    {
        if (role_ == Role::grid)
            owner_.calendarGrid_MouseExit(*this);
    }
    void DoubleClick(int x, int y) override
    {
        if (role_ == Role::grid)
            owner_.calendarGrid_DoubleClick(*this, x, y);
    }
    bool KeyDown(const QString& key) override { return role_ == Role::grid && owner_.Event_KeyDown(key); }
    bool ConstructContextualMenu(QMenu& base, int x, int y) override
    {
        return role_ == Role::grid && owner_.calendarGrid_ConstructContextualMenu(*this, base, x, y);
    }
    bool ContextualMenuAction(QAction& hitItem) override
    {
        return role_ == Role::grid && owner_.calendarGrid_ContextualMenuAction(*this, hitItem);
    }

    // Once the grid lies in the scroll view's page view, whose size the scroll view makes
    // follow the grid's, its right and bottom locks would feed back into themselves: the
    // grid keeps them against the calendar instead, as its logical parent.
    void followCalendarInsteadOfParent()
    {
        // A second call must return here. By then the right and bottom locks have already been
        // cleared, so reading them again would overwrite the saved values with false.
        if (following_)
            return;
        following_ = true;
        // The right and bottom locks are saved and then turned off, while left and top keep their
        // values.
        followRight_ = LockRight();
        followBottom_ = LockBottom();
        setLocks(LockLeft(), LockTop(), false, false);
        // This is the size the resize filter measures changes from.
        calendarSize_ = owner_.size();
        owner_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the saved locks let a change through. For example, with both locks saved, a
        // calendar going from 500×300 to 600×350 widens the grid by 100 and makes it 50 taller; a
        // shrink can take it down to 0 but not below.
        if (watched == &owner_ && event->type() == QEvent::Resize) {
            const QSize now = owner_.size();
            const int dw = followRight_ ? now.width() - calendarSize_.width() : 0;
            const int dh = followBottom_ ? now.height() - calendarSize_.height() : 0;
            calendarSize_ = now;
            if (dw != 0 || dh != 0)
                resize(std::max(0, width() + dw), std::max(0, height() + dh));
        }
        // The event is passed on and not swallowed, so the calendar still receives its resize.
        return fw::Canvas::eventFilter(watched, event);
    }

private:
    calendarViewLTR& owner_;
    Role role_;
    bool following_ = false;
    bool followRight_ = false;
    bool followBottom_ = false;
    QSize calendarSize_;
};

}

calendarViewLTR::calendarViewLTR(QWidget* parent) : calendarViewBase(parent)
{
    // The container's own settings: design size at the top left, locked there, drawing
    // nothing of its own and taking no focus.
    setObjectName(QStringLiteral("calendarViewLTR"));
    // This is the 500×300 design size; the coordinates in _CreateControls0 are laid out against
    // it.
    QWidget::setGeometry(0, 0, 500, 300);
    setLocks(true, true, false, false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // The controls are created last, after the container's own settings are in place.
    _CreateControls0();
}

// A QPointer gives null once its control has been destroyed; the scroll handlers throw in that
// case rather than carrying on.
NSScrollView* calendarViewLTR::NSScrollView1() const { return mNSScrollView1.data(); }

fw::Canvas* calendarViewLTR::calendarGrid() const { return mcalendarGrid.data(); }

fw::SegmentedButton* calendarViewLTR::pageSwitcher() const { return mpageSwitcher.data(); }

fw::Canvas* calendarViewLTR::headerColumn() const { return mheaderColumn.data(); }

contentCacheCanvas* calendarViewLTR::contentCacheCanvas1() const { return mcontentCacheCanvas1.data(); }

calendarViewLTR::_wrapper_rippler* calendarViewLTR::rippler() const { return mrippler.get(); }

// Geometry is given in the calendar's coordinates, as the controls lie in it before the
// scroll view takes the grid in.
void calendarViewLTR::_CreateControls0()
{
    // The scroll view starts at x 99 and fills the rest of the 500-wide design; its four locks
    // make it stretch with the calendar.
    auto* scroll = new NSScrollView(this);
    scroll->setObjectName(QStringLiteral("NSScrollView1"));
    scroll->widget().setGeometry(99, 0, 401, 300);
    scroll->setLocks(true, true, true, true);
    scroll->setHasVerticalScroller(true);
    scroll->setHasHorizontalScroller(false);
    scroll->setDrawsBackground(false);
    scroll->setBorder(NSScrollView::NSNoBorder);
    scroll->setAutomaticallyAdjustsContentInsets(false);
    scroll->liveScrollingViaTrackpad = true;
    scroll->setAutoFillBackground(false);
    scroll->setFocusPolicy(Qt::NoFocus);
    mNSScrollView1 = scroll;
    // The grid moves into the scroll view only when the scroll view opens, not here.
    scroll->OpenHandler = [this, scroll] { NSScrollView1_Open(*scroll); };
    scroll->scrollChanged = [this](NSScrollView& sender, const Foundation::NSRect& r) {
        NSScrollView1_scrollChanged(sender, QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
    };

    // The grid is first created as a child of the calendar, at the same x as the scroll view, with
    // all four locks set. These are the locks that followCalendarInsteadOfParent saves.
    auto* grid = new calendarLTRForwardingCanvas(*this, this, calendarLTRForwardingCanvas::Role::grid);
    grid->setObjectName(QStringLiteral("calendarGrid"));
    grid->widget().setGeometry(99, 0, 402, 285);
    grid->setLocks(true, true, true, true);
    grid->setFocusPolicy(Qt::StrongFocus);
    grid->setDrawsFocusRing(false);
    grid->setAutoFillBackground(false);
    mcalendarGrid = grid;

    // Because the switcher is parented to the grid, it scrolls together with the rows.
    auto* switcher = new fw::SegmentedButton(grid);
    switcher->setObjectName(QStringLiteral("pageSwitcher"));
    // 198, 10 in the calendar, whose grid starts at 99.
    switcher->widget().setGeometry(198 - 99, 10, 104, 24);
    switcher->setLocks(true, true, false, false);
    switcher->SelectionStyle = 0;
    switcher->ButtonStyle = 0;
    switcher->AddSegment({QStringLiteral("One"), 52, false});
    switcher->AddSegment({QStringLiteral("Two"), 52, true});
    switcher->ResizeSegmentsToFit();
    mpageSwitcher = switcher;
    switcher->PressedHandler = [this, switcher](int segmentIndex) { pageSwitcher_Pressed(*switcher, segmentIndex); };

    auto* header = new calendarLTRForwardingCanvas(*this, this, calendarLTRForwardingCanvas::Role::header);
    header->setObjectName(QStringLiteral("headerColumn"));
    header->widget().setGeometry(0, 0, 100, 300);
    header->setLocks(true, true, false, true);
    header->setFocusPolicy(Qt::NoFocus);
    header->setAutoFillBackground(false);
    mheaderColumn = header;

    // The cache canvas sits above the calendar's top edge and is hidden and disabled, so it
    // neither shows nor takes input.
    auto* cache = new contentCacheCanvas(this);
    cache->setObjectName(QStringLiteral("contentCacheCanvas1"));
    cache->widget().setGeometry(86, -128, 100, 100);
    cache->setLocks(true, true, false, false);
    cache->setAutoFillBackground(false);
    cache->setVisible(false);
    cache->setEnabled(false);
    mcontentCacheCanvas1 = cache;

    mrippler = std::make_unique<_wrapper_rippler>(*this);
    mrippler->offset = 0;
}

void calendarViewLTR::NSScrollView1_Open(NSScrollView& sender)
{
    fw::Canvas* grid = calendarGrid();
    // This throws if the grid is gone, since without it there is nothing to put in the scroll
    // view.
    if (!grid)
        throw ns::NilObjectException("calendarViewLTR.NSScrollView1_Open: no calendarGrid");
    // The grid is switched over while its locks still hold the values set in _CreateControls0,
    // before setDocumentView makes it a child of the page view.
    if (auto* forwarding = dynamic_cast<calendarLTRForwardingCanvas*>(grid))
        forwarding->followCalendarInsteadOfParent();
    sender.setDocumentView(grid);
}

// The rectangle is not needed: the grid's Top already says where it is.
void calendarViewLTR::NSScrollView1_scrollChanged(NSScrollView& sender, const QRectF& rect)
{
    (void)sender;
    (void)rect;
    fw::Canvas* header = headerColumn();
    fw::Canvas* grid = calendarGrid();
    if (!header || !grid)
        throw ns::NilObjectException("calendarViewLTR.NSScrollView1_scrollChanged: a control is missing");
    // The header has no scroll view of its own, so copying the grid's top keeps each hour label
    // level with its row.
    header->setTop(grid->Top());
}

calendarViewLTR::~calendarViewLTR() = default;

void calendarViewLTR::setIsRollingView(bool value)
{
    // The static flag changes at once for every calendar. Nothing is laid out again here.
    misRolling = value;
    writeCalendarLTRPreference(value, QStringLiteral("nocturo.calendarView.isRollingView"));
}

void calendarViewLTR::setShow14Days(bool value)
{
    mshow14Days = value;
    writeCalendarLTRPreference(value, QStringLiteral("nocturo.calendarView.show14Days"));
}

