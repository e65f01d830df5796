/*
 * Tests the popover: the pure placement rule that picks an edge and frame for a content size
 * beside an anchor on a screen, and the live popover that wraps itself in a panel when shown.
 * RecordingPopover logs each hook the panel calls (keys, close requests, shows), so the tests can
 * check which paths ask it and which do not. The closing tests drive the fixture's manual clock
 * and flush deferred deletes by hand to watch the popover and its panel go in turn.
 */
#include "controls/dressing/KLPopover.h"

#include "KLWindowDressingFixture.h"
#include "fw/ui/PushButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

// A popover that records every call of its hooks: keys keeps each key text, cancelRequests keeps
// the quitting flag of each close request, keepOpen is what cancelClose answers, and shows counts
// each show.
class RecordingPopover : public KLPopover {
public:
    RecordingPopover()
    {
        resize(180, 90);
        // Plain text format, so the label shows the string as it stands.
        auto* text = new QLabel(QStringLiteral("Dark wake at 03:12\nWake reason: RTC"), this);
        text->setTextFormat(Qt::PlainText);
        text->setGeometry(16, 16, 150, 60);
    }
    // Returning true marks every key as handled, so none reaches the panel's own handling.
    bool keyDown(const QString& key) override
    {
        keys << key;
        return true;
    }
    bool cancelClose(bool appQuitting) override
    {
        cancelRequests << appQuitting;
        return keepOpen;
    }
    void shown() override { ++shows; }

    QStringList keys;
    QList<bool> cancelRequests;
    bool keepOpen = false;
    int shows = 0;
};

// The anchor button sits at 150..250 across and 60..100 down inside a 400 by 300 window, so its
// centre is at x 200.
class AnchorWindow : public fw::Window {
public:
    AnchorWindow() : button(new fw::PushButton(this))
    {
        resize(400, 300);
        button->setBounds(150, 60, 100, 40);
        button->setText(QStringLiteral("Info"));
    }
    fw::PushButton* button;
};

class PopoverTest : public WindowDressingFixture {};

}

TEST(PopoverPlacementTest, TakesThePreferredEdgeFlipsWhenItDoesNotFitAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize content(200, 100);
    // The arrow adds its length to the side that faces the anchor: the height for the top and
    // bottom edges, the width for the left and right ones.
    const int a = KLPopoverPlacement::kArrowLength;
    struct Case {
        const char* name;
        QRect anchor;
        int edge;
        int expectedEdge;
        QRect expectedFrame;
    };
    // Edges are 0 left, 1 below, 2 right, 3 above. For "below", the anchor's centre x is 450, so
    // the frame starts at 450 - 100 = 350 and its top is the anchor's bottom at 140. For the left
    // and right edges it is centred down the anchor: 320 - 50 = 270. At y 740 the anchor ends at
    // 780, and 100 more rows do not fit under 800, so the frame flips above. An anchor at x 0..40
    // would put the frame at 20 - 100 = -80, so it slides to 0.
    const Case cases[] = {
        {"below", QRect(400, 100, 100, 40), 1, 1, QRect(350, 140, 200, 100 + a)},
        {"above", QRect(400, 300, 100, 40), 3, 3, QRect(350, 300 - 100 - a, 200, 100 + a)},
        {"left", QRect(400, 300, 100, 40), 0, 0, QRect(400 - 200 - a, 270, 200 + a, 100)},
        {"right", QRect(400, 300, 100, 40), 2, 2, QRect(500, 270, 200 + a, 100)},
        {"below flips above at the bottom", QRect(400, 740, 100, 40), 1, 3, QRect(350, 740 - 100 - a, 200, 100 + a)},
        {"above flips below at the top", QRect(400, 10, 100, 40), 3, 1, QRect(350, 50, 200, 100 + a)},
        {"right flips left at the edge", QRect(900, 300, 80, 40), 2, 0, QRect(900 - 200 - a, 270, 200 + a, 100)},
        {"slid onto the screen", QRect(0, 100, 40, 20), 1, 1, QRect(0, 120, 200, 100 + a)},
        {"no edge fits: the roomier one", QRect(0, 350, 1000, 100), 1, 1, QRect(400, 450, 200, 100 + a)},
        {"unknown edge counts as below", QRect(400, 100, 100, 40), 7, 1, QRect(350, 140, 200, 100 + a)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placed = KLPopoverPlacement::place(c.anchor, content, c.edge, screen);
        EXPECT_EQ(placed.edge, c.expectedEdge);
        EXPECT_EQ(placed.frame, c.expectedFrame);
    }
}

TEST_F(PopoverTest, ShowsAtItsAnchorOnceItsContentHasMovedIn)
{
    auto* anchor = makeWindow<AnchorWindow>();
    anchor->move(100, 100);
    anchor->show();
    auto* popover = makeWindow<RecordingPopover>();
    popover->setAutoClose(KLPopover::semitransient);
    popover->setAnimates(true);
    EXPECT_EQ(popover->NSPopoverHandle()->behavior(), KLPopover::semitransient);
    EXPECT_TRUE(popover->NSPopoverHandle()->animates());

    popover->showForControl(*anchor->button, KLPopover::minYEdge);
    // The panel exists only once the popover is shown, so the handle is read after showForControl.
    KLPopoverPanel* panel = popover->NSPopoverHandle();
    EXPECT_EQ(popover->shows, 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowType(), Qt::Popup);
    EXPECT_EQ(popover->maWindowContentViewInstance(), popover);
    EXPECT_EQ(popover->parentWidget(), panel);
    const QRect buttonOnScreen(anchor->button->mapToGlobal(QPoint(0, 0)), anchor->button->size());
    EXPECT_EQ(panel->anchor(), buttonOnScreen);
    // QRect's bottom is top + height - 1, so the panel starts on the first row under the button:
    // minYEdge places it below here.
    EXPECT_EQ(panel->geometry().top(), buttonOnScreen.bottom() + 1);
    EXPECT_EQ(panel->geometry().left() + panel->width() / 2, buttonOnScreen.left() + buttonOnScreen.width() / 2);
    // Runs the manual clock on, so anything the animated show has timed has run before the panel
    // is grabbed.
    clock.advance(200);

    QImage sheet(anchor->size() + QSize(0, 120), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.drawPixmap(0, 0, anchor->grab());
        // The panel's offset from the anchor window puts both on one sheet. The sheet is 120 rows
        // taller so the part that hangs under the window fits.
        painter.drawPixmap(panel->geometry().topLeft() - anchor->geometry().topLeft(), panel->grab());
    }
    EXPECT_TRUE(sheet.save(screenshotPath(QStringLiteral("KLPopover-open.png"))));

    // A second show only re-anchors: a rectangle of the control, the full height when
    // none is given.
    popover->showPopover(*anchor->button, KLPopover::maxYEdge, 10, 5, 20, 0);
    EXPECT_EQ(popover->shows, 2);
    // A height of 0 takes the control's full 40, so the anchor becomes 20 by 40 at (10, 5) inside
    // the button.
    EXPECT_EQ(panel->anchor(), QRect(buttonOnScreen.topLeft() + QPoint(10, 5), QSize(20, 40)));
    EXPECT_EQ(panel->edge(), KLPopoverPlacement::MaxY);
    EXPECT_EQ(popover->parentWidget(), panel);
}

TEST_F(PopoverTest, TheWindowStaysWhileItsPopoverIsOpenAndClosesAfterIt)
{
    auto* anchor = makeWindow<AnchorWindow>();
    anchor->show();
    QPointer<RecordingPopover> popover = makeWindow<RecordingPopover>();
    popover->setAutoClose(KLPopover::transient);
    popover->showForControl(*anchor->button, KLPopover::minYEdge);
    QPointer<KLPopoverPanel> panel = popover->NSPopoverHandle();

    // While the popover is open, closing its window is refused, and cancelClose is not consulted.
    EXPECT_FALSE(popover->close());
    EXPECT_TRUE(popover->cancelRequests.isEmpty());
    // Quitting: cancelClose decides.
    EXPECT_FALSE(popover->Event_CancelClose(true));
    EXPECT_EQ(popover->cancelRequests, QList<bool>({true}));
    popover->cancelRequests.clear();

    // A close the popover's behaviour starts (Qt closes a popup on a click outside it)
    // asks cancelClose, which may keep it.
    popover->keepOpen = true;
    panel->close();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(popover->cancelRequests, QList<bool>({false}));
    popover->keepOpen = false;

    // closePopover asks nobody.
    popover->cancelRequests.clear();
    popover->closePopover();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(popover->cancelRequests.isEmpty());
    // closePopover drops both handles and puts autoClose and animates back to applicationDefined
    // and off.
    EXPECT_EQ(popover->NSPopoverHandle(), nullptr);
    EXPECT_EQ(popover->NSPopoverDelegateHandle(), nullptr);
    EXPECT_EQ(popover->autoClose(), KLPopover::applicationDefined);
    EXPECT_FALSE(popover->animates());
    // A second closePopover on a closed popover has to be harmless.
    popover->closePopover();
    popover->showForControl(*anchor->button, KLPopover::minYEdge);
    EXPECT_EQ(popover->shows, 2);
    // The panel closed earlier stays hidden: the show after it does not bring that panel back.
    EXPECT_FALSE(panel->isVisible());

    clock.advance(KLPopover::kCloseDelayMs - 1);
    EXPECT_FALSE(popover.isNull());
    clock.advance(1);
    // When the close delay is up, cancelClose is asked once more, with false for not quitting.
    EXPECT_EQ(popover->cancelRequests, QList<bool>({false}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popover.isNull());
    // The popover goes on the first deferred-delete pass and its panel on the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

TEST_F(PopoverTest, BeforeMojaveTheHiddenWindowStays)
{
    // With the Mojave flag off, the closed popover must outlive the close delay and the deferred
    // deletes.
    ns::systemVersionFlags().atLeastMojave = false;
    auto* anchor = makeWindow<AnchorWindow>();
    anchor->show();
    QPointer<RecordingPopover> popover = makeWindow<RecordingPopover>();
    popover->showForControl(*anchor->button, KLPopover::minYEdge);
    popover->closePopover();
    clock.advance(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popover.isNull());
}

TEST_F(PopoverTest, KeysThatReachThePopoverGoToKeyDownAndCloseNothing)
{
    auto* anchor = makeWindow<AnchorWindow>();
    anchor->show();
    auto* popover = makeWindow<RecordingPopover>();
    popover->setAutoClose(KLPopover::transient);
    popover->showForControl(*anchor->button, KLPopover::minYEdge);
    KLPopoverPanel* panel = popover->NSPopoverHandle();

    // Escape goes to keyDown as its text, and a transient panel does not close on it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QCoreApplication::sendEvent(panel, &escape);
    QKeyEvent text(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("ab"));
    QCoreApplication::sendEvent(panel, &text);
    EXPECT_EQ(popover->keys, QStringList({QStringLiteral("\x1b"), QStringLiteral("ab")}));
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(PopoverTest, AnApplicationDefinedPopoverIsNoPopup)
{
    auto* anchor = makeWindow<AnchorWindow>();
    anchor->show();
    auto* popover = makeWindow<RecordingPopover>();
    // An applicationDefined popover, the behaviour when none is set, gets a Qt::Tool panel instead
    // of a popup.
    popover->showForView(anchor->button, KLPopover::maxXEdge);
    EXPECT_EQ(popover->NSPopoverHandle()->windowType(), Qt::Tool);
    EXPECT_EQ(popover->NSPopoverHandle()->edge(), KLPopoverPlacement::MaxX);
    popover->closePopover();
}
