/*
 * Checks KIVFlexView, which takes containers through appendView and insertView and places them at
 * its insets. On updateLayout it arranges its items in wrapping rows and sets its height to the
 * content. An animated layout grows the view at once, glides moved containers from where they
 * stand and shrinks the view only when the glide ends; holding shift slows the glide, and a later
 * layout takes over. Fades dim every container but one. The fixture drives animations through
 * AnimationFixture's clock and feeds the shift state through the static shiftKeyDown hook, while
 * FlexViewRow paints each container's number on a coloured plate for screenshots.
 */
#include "controls/lists/KIVFlexView.h"

#include "AnimationFixture.h"
#include "bridge/AppKitFunctions.h"
#include "bridge/nsObject.h"
#include "controls/animation/KLAnimationContext.h"
#include "controls/animation/KLControlAnimator.h"
#include "fw/ui/ContainerControl.h"
#include "fw/ui/Window.h"

#include <QDir>
#include <QPainter>
#include <QPointer>
#include <stdexcept>

namespace {

// A container that shows its number on a coloured plate, so screenshots show the order.
class FlexViewRow : public fw::ContainerControl {
public:
    FlexViewRow(QWidget* parent, int number, QColor colour) : fw::ContainerControl(parent), number_(number), colour_(colour) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        fw::ContainerControl::paintEvent(event);
        QPainter painter(this);
        painter.fillRect(rect().adjusted(1, 1, -1, -1), colour_);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
    QColor colour_;
};

class KIVFlexViewTest : public AnimationFixture {
protected:
    KIVFlexViewTest()
    {
        window = fw::Window::create<fw::Window>();
        window->resize(600, 400);
        page = new KIVFlexView(window);
        page->setBounds(10, 20, 540, 50);
        // A static hook capturing this fixture, so the destructor resets it.
        KIVFlexView::shiftKeyDown = [this] { return shiftHeld; };
    }
    ~KIVFlexViewTest() override
    {
        KIVFlexView::shiftKeyDown = {};
        // Advances past any running glide or fade before the window and its containers are
        // deleted.
        clock.advance(5000);
        delete window;
    }

    FlexViewRow* addRow(int width, int height)
    {
        static const QColor colours[] = {QColor(52, 120, 200), QColor(200, 90, 60), QColor(60, 160, 90),
                                         QColor(150, 80, 170)};
        // Numbers start at 1 in append order and colours cycle through four, so the sixth row is
        // numbered 6 and gets colours[1].
        auto* row = new FlexViewRow(nullptr, int(page->items.size()) + 1, colours[page->items.size() % 4]);
        row->resize(width, height);
        page->appendView(row);
        return row;
    }

    // Left and Top are in window coordinates here: a container at the page's local (0, 0) reads as
    // (10, 20).
    static QPoint placeOf(const fw::Control& control) { return QPoint(control.Left(), control.Top()); }

    QPointer<fw::Window> window;
    QPointer<KIVFlexView> page;
    bool shiftHeld = false;
};

}

TEST_F(KIVFlexViewTest, EmbeddingPutsContainersAtTheMarginsAndKeepsTheirOrder)
{
    // Insets are top 5.8 and left 3.5, so embedding puts a container at the truncated local (3,
    // 5), which is (13, 25) in the window.
    page->insets = {5.8, 3.5, 0, 0};
    auto* first = addRow(100, 30);
    auto* second = new FlexViewRow(nullptr, 0, Qt::gray);
    second->resize(80, 20);
    // Inserting at 0 puts the new container first in items; until a layout runs, both containers
    // sit at the same margin point.
    page->insertView(0, second);

    EXPECT_EQ(first->parentWidget(), page.data());
    EXPECT_EQ(first->geometry(), QRect(3, 5, 100, 30));
    EXPECT_EQ(placeOf(*second), QPoint(13, 25));
    EXPECT_EQ(page->indexOfItem(second), 0);
    EXPECT_EQ(page->indexOfItem(first), 1);
    FlexViewRow stranger(nullptr, 9, Qt::gray);
    EXPECT_EQ(page->indexOfItem(&stranger), -1);

    // Each failing call throws and leaves stranger without a parent and items at two entries.
    EXPECT_THROW(page->appendView(nullptr), ns::NilObjectException);
    EXPECT_THROW(page->insertView(0, nullptr), ns::NilObjectException);
    EXPECT_THROW(page->insertView(3, &stranger), std::out_of_range);
    EXPECT_EQ(stranger.parentWidget(), nullptr);
    EXPECT_EQ(page->items.size(), 2u);
}

TEST_F(KIVFlexViewTest, ALayoutPlacesTheRowsAndFitsTheHeightToTheContent)
{
    auto* a = addRow(270, 30);
    auto* b = addRow(270, 40);
    auto* c = addRow(270, 30);
    bool raisedBeforeMoving = false;
    // preUpdateLayout runs before any container moves: c is still at its embedding place (10, 20),
    // and animate is false.
    page->preUpdateLayout = [&](KIVFlexView&, bool animate) {
        raisedBeforeMoving = !animate && placeOf(*c) == QPoint(10, 20);
    };

    // 540 fits 270 + 270, so a and b share the first row; that row is b's 40 tall, so c starts at
    // 20 + 40 = 60 and the content is 40 + 30 = 70.
    page->updateLayout(false);
    EXPECT_TRUE(raisedBeforeMoving);
    EXPECT_EQ(placeOf(*a), QPoint(10, 20));
    EXPECT_EQ(placeOf(*b), QPoint(280, 20));
    EXPECT_EQ(placeOf(*c), QPoint(10, 60));
    EXPECT_EQ(page->contentHeight, 70);
    EXPECT_EQ(page->Height(), 70);

    // At 525 all three stack: 30 + 40 + 30 = 100.
    page->setWidth(525);
    page->updateLayout(false);
    EXPECT_EQ(placeOf(*b), QPoint(10, 50));
    EXPECT_EQ(page->Height(), 100);

    // The owner takes a row out of items; it stays where it was, and the canvas shrinks.
    page->items.erase(page->items.begin() + 1);
    // b is no longer laid out and stays put; c moves up under a to 50 and the height becomes 60.
    page->updateLayout(false);
    EXPECT_EQ(placeOf(*b), QPoint(10, 50));
    EXPECT_EQ(placeOf(*c), QPoint(10, 50));
    EXPECT_EQ(page->Height(), 60);

    // A destroyed container is passed over.
    delete a;
    // The deleted a is skipped, so c takes the first row and the height is 30.
    page->updateLayout(false);
    EXPECT_EQ(placeOf(*c), QPoint(10, 20));
    EXPECT_EQ(page->Height(), 30);

    page->items.clear();
    // With no items the content height reads 100, as in the layout table's empty case, while the
    // view keeps its last height of 30.
    page->updateLayout(false);
    EXPECT_EQ(page->contentHeight, 100);
    EXPECT_EQ(page->Height(), 30);
}

TEST_F(KIVFlexViewTest, AnAnimatedLayoutGrowsAtOnceGlidesMovedContainersAndShrinksWhenItEnds)
{
    auto* c = addRow(200, 30);
    auto* a = addRow(270, 30);
    auto* b = addRow(270, 30);
    // c (200) and a (270) fit 540 together, so a is at 210; b wraps to the second row.
    page->updateLayout(false);
    ASSERT_EQ(placeOf(*a), QPoint(210, 20));
    ASSERT_EQ(page->Height(), 60);

    // The first row only grows taller; the wider second one pushes itself and the third down.
    c->setHeight(40);
    a->setWidth(350);
    // Now 200 + 350 exceeds 540, so a wraps to (10, 60) below c's 40 and b to (10, 90); the
    // content becomes 40 + 30 + 30 = 100.
    page->updateLayout(true);
    EXPECT_EQ(page->Height(), 100) << "grows before the glide";
    EXPECT_EQ(placeOf(*a), QPoint(210, 20)) << "starts where it was seen";
    EXPECT_EQ(placeOf(*b), QPoint(10, 50));
    EXPECT_EQ(c->geometry(), QRect(0, 0, 200, 40)) << "a change of size alone is not animated";
    // The animation group opened for the glide is closed again by the time updateLayout returns.
    EXPECT_EQ(AppKit::NSAnimationContext_isWithinGroup, 0);

    // At 128 ms a is strictly between its start and end on both axes; by 278 ms the glide has
    // ended and its frame timer has stopped.
    clock.advance(128);
    const QPoint halfway = placeOf(*a);
    EXPECT_LT(halfway.x(), 210);
    EXPECT_GT(halfway.x(), 10);
    EXPECT_GT(halfway.y(), 20);
    EXPECT_LT(halfway.y(), 60);
    clock.advance(150);
    EXPECT_EQ(placeOf(*a), QPoint(10, 60));
    EXPECT_EQ(placeOf(*b), QPoint(10, 90));
    EXPECT_FALSE(KLAnimationContext::hasFrameTimer());

    page->items.erase(page->items.begin() + 1);
    // Without a, b fits beside c at (210, 20) and the content drops to 40, but the view waits for
    // the glide to end before shrinking.
    page->updateLayout(true);
    EXPECT_EQ(page->contentHeight, 40);
    clock.advance(128);
    EXPECT_EQ(page->Height(), 100) << "shrinks only when the glide has ended";
    clock.advance(150);
    EXPECT_EQ(placeOf(*b), QPoint(210, 20));
    EXPECT_EQ(page->Height(), 40);
}

TEST_F(KIVFlexViewTest, ShiftSlowsTheGlideAndALaterLayoutTakesOverAGlideUnderWay)
{
    auto* a = addRow(300, 30);
    auto* b = addRow(300, 30);
    // 300 + 300 fits 620, so b starts beside a at (310, 20).
    page->setWidth(620);
    page->updateLayout(false);
    ASSERT_EQ(placeOf(*b), QPoint(310, 20));

    shiftHeld = true;
    page->setWidth(540);
    // At 540 b wraps to (10, 50); with shift held the glide is still running after 2000 ms, though
    // the view has already grown to 60.
    page->updateLayout(true);
    clock.advance(2000);
    EXPECT_NE(placeOf(*b), QPoint(10, 50)) << "still under way after two seconds";
    EXPECT_EQ(page->Height(), 60);

    // Wide again: the slow glide stops where it stands and no longer pulls the row.
    shiftHeld = false;
    page->setWidth(620);
    page->updateLayout(true);
    // The new layout puts b back at (310, 20) within 300 ms and shrinks to 30; a further second
    // shows the slow glide no longer moving b.
    clock.advance(300);
    EXPECT_EQ(placeOf(*b), QPoint(310, 20));
    EXPECT_EQ(placeOf(*a), QPoint(10, 20));
    EXPECT_EQ(page->Height(), 30);
    clock.advance(1000);
    EXPECT_EQ(placeOf(*b), QPoint(310, 20));
    EXPECT_EQ(page->Height(), 30);
}

TEST_F(KIVFlexViewTest, FadingDimsEveryContainerButOne)
{
    auto* a = addRow(100, 30);
    auto* b = addRow(100, 30);
    auto* c = addRow(100, 30);
    page->updateLayout(false);

    // Without animation the alphas change at once: b stays at 1.0 and the others take 0.4.
    page->fadeAllButThisItem(b, 0.4);
    EXPECT_DOUBLE_EQ(KLControlAnimator::alphaOf(*a), 0.4);
    EXPECT_DOUBLE_EQ(KLControlAnimator::alphaOf(*b), 1.0);
    EXPECT_DOUBLE_EQ(KLControlAnimator::alphaOf(*c), 0.4);

    // A null item fades every container, this time animated, so a is still 0.4 at first and lies
    // between 0.4 and 1.0 after 128 ms.
    page->fadeAllButThisItemWithAnimation(nullptr, 1.0);
    EXPECT_DOUBLE_EQ(KLControlAnimator::alphaOf(*a), 0.4);
    clock.advance(128);
    EXPECT_GT(KLControlAnimator::alphaOf(*a), 0.4);
    EXPECT_LT(KLControlAnimator::alphaOf(*a), 1.0);
    // A relayout meanwhile moves the containers but leaves the fade running.
    page->setWidth(150);
    // At 150 each 100-wide container takes its own row (a at 20, b at 50, c at 80), while the fade
    // still finishes at 1.0.
    page->updateLayout(true);
    clock.advance(300);
    EXPECT_DOUBLE_EQ(KLControlAnimator::alphaOf(*a), 1.0);
    EXPECT_DOUBLE_EQ(KLControlAnimator::alphaOf(*c), 1.0);
    EXPECT_EQ(placeOf(*c), QPoint(10, 80));

    page->items.clear();
    // With no items there is nothing to fade and no frame timer is started.
    page->fadeAllButThisItemWithAnimation(nullptr, 0.2);
    EXPECT_FALSE(KLAnimationContext::hasFrameTimer());
}

TEST_F(KIVFlexViewTest, Screenshots)
{
    window->resize(560, 260);
    page->itemGap = {8, 8};
    page->insets = {8, 8, 8, 8};
    const int widths[] = {160, 120, 200, 140, 90, 180};
    for (int w : widths)
        addRow(w, 36);
    window->show();
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    for (int pageWidth : {540, 300}) {
        page->setWidth(pageWidth);
        page->updateLayout(false);
        QImage shot(window->size(), QImage::Format_ARGB32);
        shot.fill(QColor(236, 236, 236));
        {
            QPainter painter(&shot);
            painter.fillRect(QRect(page->geometry()), QColor(250, 250, 250));
            // The page is grabbed onto a plain background so the probe reads the container's own
            // plate.
            painter.drawPixmap(page->pos(), page->grab());
        }
        // The sixth row ends the content: probe its plate.
        const fw::Control& last = *page->items.back();
        // Five pixels into the sixth container lands on its plate, which addRow coloured
        // colours[1].
        EXPECT_EQ(shot.pixelColor(last.Left() + 5, last.Top() + 5), QColor(200, 90, 60));
        // The height ends at the last row's top relative to the page, plus its height 36, plus the
        // bottom inset 8.
        EXPECT_EQ(page->Height(), last.Top() + 36 + 8 - page->Top());
        EXPECT_TRUE(shot.save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/KIVFlexView-%1.png").arg(pageWidth)));
    }
}
