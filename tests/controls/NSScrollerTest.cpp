/*
 * Tests the scroller hook: once NSScroller::hack() is installed, a scroller registered in the
 * notification map asks its delegate whether to draw the knob slot, and style changes are passed
 * to delegates whose style follows the system. Each test builds a 200 × 160 window holding a
 * 60-row list box with both scroll bars always on, so the vertical scroller is visible and
 * scrolled to its top. A manual clock drives the kit's timer, so style deliveries happen only when
 * a test advances it. Entries are added per scroller and removed per delegate.
 */
#include "controls/integration/NSScroller.h"

#include "fw/Scheduler.h"
#include "fw/ui/ListBox.h"
#include "fw/ui/Scroller.h"
#include "fw/ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a styled list box is to its scrollers.
class ScrollerOwner : public QObject, public NSScrollerDelegate {
public:
    // drawsTrack defaults to true, the case where the framework's own slot is kept.
    explicit ScrollerOwner(AppKit::NSScrollerStyleValue style, bool drawsTrack = true)
        : style_(style), drawsTrack_(drawsTrack)
    {
    }
    bool shouldDrawTrack() override { return drawsTrack_; }
    AppKit::NSScrollerStyleValue styleGet() override { return style_; }
    // Records each style handed in instead of keeping it, so styleGet keeps returning the
    // constructor's value.
    void styleSet(AppKit::NSScrollerStyleValue style) override { styleSets.push_back(style); }

    std::vector<AppKit::NSScrollerStyleValue> styleSets;

private:
    AppKit::NSScrollerStyleValue style_;
    bool drawsTrack_;
};

// A style whose scroll bars show only while they are used.
class OverlayScrollbarStyle : public QProxyStyle {
public:
    OverlayScrollbarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        // Reporting scroll bars as transient is what makes the preferred style read as overlay.
        if (hint == SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

class NSScrollerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Installs the hook before any scroller exists; a second call is shown elsewhere to change
        // nothing.
        NSScroller::hack();
        window = fw::Window::create<fw::Window>();
        window->resize(200, 160);
        listbox = new fw::ListBox(window);
        listbox->setBounds(0, 0, 200, 160);
        for (int row = 0; row < 60; ++row)
            listbox->AddRow({QStringLiteral("row %1").arg(row)});
        listbox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        listbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        window->show();
        // Lets the list lay out and show its scroll bars before their visibility is checked.
        QCoreApplication::processEvents();
        scroller = static_cast<fw::Scroller*>(listbox->verticalScrollBar());
        ASSERT_TRUE(scroller->isVisible());
    }
    void TearDown() override { delete window; }

    // A point of the knob slot well below the knob (the list is scrolled to its top).
    QColor slotPixel()
    {
        const QImage shown = scroller->grab().toImage();
        // Three quarters of the way down the middle column lies in the slot, well below a knob at
        // the top.
        return shown.pixelColor(shown.width() / 2, shown.height() * 3 / 4);
    }

    fw::ManualClock clock;
    QPointer<fw::Window> window;
    fw::ListBox* listbox = nullptr;
    fw::Scroller* scroller = nullptr;
};

TEST_F(NSScrollerTest, TheDelegateDecidesWhetherTheKnobSlotIsDrawn)
{
    // Reference pixel, as the framework draws the slot with no delegate.
    const QColor framework = slotPixel();
    auto hidesTrack = std::make_unique<ScrollerOwner>(AppKit::NSScrollerStyleLegacy, false);
    NSScroller::notificationMapAdd(scroller, hidesTrack.get());
    const QColor withoutSlot = slotPixel();
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    window->grab().save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/scroller-without-slot.png"));
    // A delegate returning false from shouldDrawTrack changes the slot pixel.
    EXPECT_NE(withoutSlot, framework);

    hidesTrack.reset();  // gone without removing its entry
    // Once the delegate is deleted the scroller draws as the framework does, although its entry
    // was never removed.
    EXPECT_EQ(slotPixel(), framework);

    ScrollerOwner drawsTrack(AppKit::NSScrollerStyleLegacy, true);
    NSScroller::notificationMapAdd(scroller, &drawsTrack);
    // A delegate that keeps the track gives the same pixel as having none.
    EXPECT_EQ(slotPixel(), framework);
    NSScroller::notificationMapRemove(&drawsTrack);

    ScrollerOwner removed(AppKit::NSScrollerStyleLegacy, false);
    NSScroller::notificationMapAdd(scroller, &removed);
    NSScroller::notificationMapRemove(&removed);
    // Removing right after adding brings back the framework look.
    EXPECT_EQ(slotPixel(), framework);
}

TEST_F(NSScrollerTest, AStyleChangeAsksFollowersToReadTheSystemStyleAgain)
{
    auto* horizontal = static_cast<fw::Scroller*>(listbox->horizontalScrollBar());
    // follower reports the follows-system value, while fixed reports overlay and must never be
    // handed a new style.
    ScrollerOwner follower(NSScroller::kScrollerStyleFollowsSystem);
    ScrollerOwner fixed(AppKit::NSScrollerStyleOverlay);
    NSScroller::notificationMapAdd(scroller, &follower);
    // The same delegate on two scrollers, so one change reaches it twice.
    NSScroller::notificationMapAdd(horizontal, &follower);
    NSScroller::notificationMapAdd(scroller, &fixed);
    auto gone = std::make_unique<ScrollerOwner>(NSScroller::kScrollerStyleFollowsSystem);
    NSScroller::notificationMapAdd(scroller, gone.get());
    // Deleted while still registered; the delivery has to pass over it.
    gone.reset();

    fw::Scroller::preferredScrollerStyleChanged();
    EXPECT_TRUE(follower.styleSets.empty()) << "delivered by the kit's timer, not at once";
    clock.advance(600);
    EXPECT_EQ(follower.styleSets.size(), 2u) << "once per registered scroller";
    EXPECT_TRUE(fixed.styleSets.empty());

    // The desktop's style switching to overlay scroll bars is noticed by the scrollers.
    follower.styleSets.clear();
    QStyle* previous = QApplication::style();
    const QString previousName = previous->name();
    QApplication::setStyle(new OverlayScrollbarStyle);
    // Installing a style with transient scroll bars makes the preferred style overlay and raises a
    // change with no explicit call.
    EXPECT_EQ(fw::Scroller::preferredScrollerStyle(), fw::Scroller::Overlay);
    clock.advance(600);
    // Each delivery hands back the follows-system value, telling the follower to read the system
    // style again.
    EXPECT_EQ(follower.styleSets,
              (std::vector{NSScroller::kScrollerStyleFollowsSystem, NSScroller::kScrollerStyleFollowsSystem}));
    // Restores the previous style by name and lets its change be delivered, so later tests start
    // from it.
    QApplication::setStyle(previousName);
    clock.advance(600);

    NSScroller::notificationMapRemove(&follower);
    NSScroller::notificationMapRemove(&fixed);
}

TEST_F(NSScrollerTest, ASecondHackChangesNothing)
{
    ScrollerOwner follower(NSScroller::kScrollerStyleFollowsSystem);
    NSScroller::notificationMapAdd(scroller, &follower);
    // A second hack while a delegate is already registered.
    NSScroller::hack();
    EXPECT_TRUE(NSScroller::hacked());
    fw::Scroller::preferredScrollerStyleChanged();
    clock.advance(600);
    // Exactly one delivery shows there is still a single subscription and that the entry survived
    // the second hack.
    EXPECT_EQ(follower.styleSets.size(), 1u) << "one subscription, and the entry kept";
    NSScroller::notificationMapRemove(&follower);
}

}
