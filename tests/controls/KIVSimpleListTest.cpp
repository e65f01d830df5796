/*
 * Checks KIVSimpleList, which keeps tagged cells, each with a left, top, width, height and
 * transparency, and lays them out top-down inside its insets. It moves and fades cells in runs of
 * a fixed number of ticks. A fade waits for a run; updateLayout(true) or startAnimations starts
 * one. The end of a run passes the queued animationTags to animationsComplete, where the owner may
 * ask for a relayout. Painting offers each cell and each empty row down to the bottom to drawCell
 * and drawEmptyCell. WatchedSimpleList logs every area the list invalidates, and the fixture
 * drives the ticks through AnimationFixture's clock.
 */
#include "controls/lists/KIVSimpleList.h"

#include "AnimationFixture.h"
#include "fw/ui/Window.h"

#include <QDir>
#include <QPainter>
#include <QPointer>
#include <stdexcept>

namespace {

using SimpleListCell = KIVSimpleList::cellContainer;

// A list that notes every area it asks to repaint.
class WatchedSimpleList : public KIVSimpleList {
public:
    using KIVSimpleList::KIVSimpleList;
    std::vector<QRect> invalidated;

protected:
    void invalidateArea(const QRect& area) override
    {
        // Records before passing on, so the repaint itself still happens.
        invalidated.push_back(area);
        KIVSimpleList::invalidateArea(area);
    }
};

// The list as the status popover sets it up: 200 × 100, insets 4, 6, 4, 4, runs of 10
// ticks, rows of 20.
class KIVSimpleListTest : public AnimationFixture {
protected:
    KIVSimpleListTest()
    {
        window = fw::Window::create<fw::Window>();
        window->resize(240, 140);
        list = new WatchedSimpleList(window);
        list->setBounds(0, 0, 200, 100);
        // Top 4, left 6, bottom 4, right 4: a cell starts at (6, 4) and is 200 - 6 - 4 = 190 wide.
        list->insets = {4, 6, 4, 4};
        // A run spans this many ticks.
        list->animationDuration = 10;
        list->cellHeight = 20;
        // Logs the tags each completed run hands over and answers any relayout request with
        // relayoutWhenComplete.
        list->animationsComplete = [this](KIVSimpleList&, const QVariantList& tags, bool& relayout) {
            completedTags.push_back(tags);
            relayout = relayoutWhenComplete;
        };
    }
    ~KIVSimpleListTest() override { delete window; }

    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            list->appendCell(QStringLiteral("cell %1").arg(i));
        // An unanimated layout, after which the log is cleared so each test sees only its own
        // invalidations.
        list->updateLayout(false);
        list->invalidated.clear();
    }
    // Runs the clock until the run in progress has ended.
    void finishRun()
    {
        // Capped at 40 ticks so a run that never ends fails the test instead of hanging it.
        for (int i = 0; i < 40 && list->isAnimating(); ++i)
            clock.advance(KIVSimpleList::kTickMilliseconds);
    }

    QPointer<fw::Window> window;
    QPointer<WatchedSimpleList> list;
    std::vector<QVariantList> completedTags;
    bool relayoutWhenComplete = false;
};

}

TEST_F(KIVSimpleListTest, CellsAreAddedWhereTheirNeighboursStandAndRemovedAtOnce)
{
    // listCount is the last index, not the size: -1 when empty, 0 with one cell.
    EXPECT_EQ(list->listCount(), -1);
    list->appendCell(QStringLiteral("a"));
    EXPECT_EQ(list->listCount(), 0);
    EXPECT_EQ(list->cellDimensions(0), (SimpleListCell{6, 4, 190, 20, 0}));
    list->cellHeight = 25;
    list->appendCell(QStringLiteral("b"));
    // The appended cell uses the current cellHeight of 25, and its top is 4 + 25 = 29.
    EXPECT_EQ(list->cellDimensions(1), (SimpleListCell{6, 29, 190, 25, 0}));
    list->insertCell(1, QStringLiteral("c"));
    // Inserting at 1 gives the new cell cell 0's top of 4, and lastAddedCellIndex points at it.
    EXPECT_EQ(list->cellDimensions(1), (SimpleListCell{6, 4, 190, 25, 0}));
    EXPECT_EQ(list->lastAddedCellIndex, 1);
    // Index 3 equals the count here, so this insert appends.
    list->insertCell(3, QStringLiteral("d"));
    EXPECT_EQ(list->cellTag(3), QStringLiteral("d"));

    // Removing leaves lastAddedCellIndex at 3 and invalidates nothing, while setting a tag
    // repaints an area starting one pixel outside the cell's (6, 4) corner.
    list->removeCell(0);
    EXPECT_EQ(list->listCount(), 2);
    EXPECT_EQ(list->cellTag(0), QStringLiteral("c"));
    EXPECT_EQ(list->lastAddedCellIndex, 3);
    EXPECT_TRUE(list->invalidated.empty());
    list->setCellTag(0, QStringLiteral("e"));
    EXPECT_EQ(list->cellTag(0), QStringLiteral("e"));
    EXPECT_EQ(list->invalidated, std::vector<QRect>{QRect(5, 3, 192, 28)});

    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // With cells 0..2, index 3 is out of range for everything but an insert, which accepts up to
    // 3; each bad call throws and leaves the count alone.
    const Case cases[] = {
        {"remove past the end", [&] { list->removeCell(3); }},
        {"remove before the start", [&] { list->removeCell(-1); }},
        {"insert beyond the end", [&] { list->insertCell(4, QStringLiteral("x")); }},
        {"read a tag", [&] { list->cellTag(5); }},
        {"set a tag", [&] { list->setCellTag(3, QStringLiteral("x")); }},
        {"invalidate", [&] { list->invalidateCell(3); }},
        {"fade", [&] { list->animateCellTransparency(3, 0, 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.call(), std::out_of_range);
        EXPECT_EQ(list->listCount(), 2);
    }
    EXPECT_EQ(list->cellTag(2), QStringLiteral("d"));
}

TEST_F(KIVSimpleListTest, AnAnimatedLayoutSlidesCellsDownUnderAnInsertedOne)
{
    fill(2);
    list->animationTags.append(QStringLiteral("refresh"));
    // The new cell takes its top at once; cell 1, the former first, starts at 4 and slides to 24.
    list->insertCell(0, QStringLiteral("new"));
    list->updateLayout(true);
    ASSERT_TRUE(list->isAnimating());
    const SimpleListCell startOfSecond = list->cellDimensions(1);
    EXPECT_EQ(startOfSecond.top, 4);

    clock.advance(80);
    const double top = list->cellDimensions(1).top;
    EXPECT_GT(top, 4);
    EXPECT_LT(top, 24);
    EXPECT_EQ(list->cellDimensions(0).top, 4) << "the new cell is already in place";
    EXPECT_FALSE(list->invalidated.empty());
    for (const QRect& area : list->invalidated)
        EXPECT_NE(area, list->rect()) << "a run repaints only what it touches";

    finishRun();
    // After the run the cells sit 20 apart from 4, the tags arrive once, and animationTags is
    // emptied for the next run.
    EXPECT_EQ(list->cellDimensions(1), (SimpleListCell{6, 24, 190, 20, 0}));
    EXPECT_EQ(list->cellDimensions(2), (SimpleListCell{6, 44, 190, 20, 0}));
    ASSERT_EQ(completedTags.size(), 1u);
    EXPECT_EQ(completedTags[0], QVariantList{QStringLiteral("refresh")});
    EXPECT_TRUE(list->animationTags.isEmpty());
}

TEST_F(KIVSimpleListTest, ALayoutWithEveryCellInPlace)
{
    // Five cells reach the bottom (4 + 5 × 20 ≥ 100): nothing to do at all.
    fill(5);
    list->updateLayout(true);
    EXPECT_FALSE(list->isAnimating());
    EXPECT_TRUE(list->invalidated.empty());
    EXPECT_TRUE(completedTags.empty());

    // Two cells leave room below them: the area below is repainted on every tick of a full run.
    list->removeCell(4);
    list->removeCell(3);
    list->removeCell(2);
    list->updateLayout(true);
    const qint64 started = fw::Ticks();
    int ticks = 0;
    while (list->isAnimating() && ticks < 40) {
        list->invalidated.clear();
        clock.advance(KIVSimpleList::kTickMilliseconds);
        ++ticks;
        EXPECT_EQ(list->invalidated, std::vector<QRect>{QRect(0, 44, 200, 56)});
    }
    // Even with nothing to move, the run lasts its full length before completing.
    EXPECT_GE(fw::Ticks() - started, 10);
    EXPECT_EQ(completedTags.size(), 1u);
}

TEST_F(KIVSimpleListTest, OnlyAnUnanimatedLayoutChangesTheWidth)
{
    fill(2);
    list->setWidth(230);
    // An animated layout leaves widths as they were, at 190.
    list->updateLayout(true);
    finishRun();
    EXPECT_EQ(list->cellDimensions(0).width, 190);
    // An unanimated one sets 230 - 6 - 4 = 220 and repaints the whole list.
    list->updateLayout(false);
    EXPECT_EQ(list->cellDimensions(0).width, 220);
    EXPECT_EQ(list->invalidated.back(), list->rect());

    // The laid-out width drops its fraction.
    list->insets.right = 4.5;
    // 230 - 6 - 4.5 = 219.5, laid out as 219.
    list->updateLayout(false);
    EXPECT_EQ(list->cellDimensions(1).width, 219);
}

TEST_F(KIVSimpleListTest, AFadeRunsOverTheRunAndEndsOnItsValue)
{
    fill(2);
    // 300 does not fit in 8 bits, so the cell starts at 300 - 256 = 44, and the cell's own rect is
    // invalidated.
    list->animateCellTransparency(1, 300, 100);
    EXPECT_EQ(list->cellDimensions(1).transparency, 44) << "the low 8 bits of the start";
    EXPECT_EQ(list->invalidated.back(), QRect(6, 24, 190, 20));
    clock.advance(200);
    EXPECT_FALSE(list->isAnimating()) << "waits for a run";

    list->animateCellTransparency(1, 0, 100);
    // Now the fade runs: its per-tick values never decrease, pass between the ends and finish on
    // exactly 100.
    list->startAnimations();
    std::vector<int> seen;
    while (list->isAnimating() && seen.size() < 40) {
        clock.advance(KIVSimpleList::kTickMilliseconds);
        seen.push_back(list->cellDimensions(1).transparency);
    }
    ASSERT_GE(seen.size(), 10u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen[seen.size() / 2], 0);
    EXPECT_LT(seen[seen.size() / 2], 100);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_EQ(list->cellDimensions(1).top, 24) << "a fade moves nothing";
}

TEST_F(KIVSimpleListTest, RestartingCancellingAndClosingARun)
{
    fill(2);
    list->animateCellTransparency(0, 0, 100);
    list->startAnimations();
    clock.advance(96);
    const int halfway = list->cellDimensions(0).transparency;
    ASSERT_GT(halfway, 0);
    // A second start during a run begins it again from the start values.
    list->startAnimations();
    clock.advance(16);
    EXPECT_LT(list->cellDimensions(0).transparency, halfway) << "a restart replays from the start";

    // Cancelling ends the run without calling animationsComplete; the second cancel has nothing
    // left to stop.
    list->cancelAnimations();
    EXPECT_FALSE(list->isAnimating());
    clock.advance(500);
    EXPECT_TRUE(completedTags.empty());
    list->cancelAnimations();

    // The cancelled fade waits and runs with the next one; a record whose cell has gone
    // is passed over and the run still completes.
    list->animateCellTransparency(1, 0, 50);
    // The fade recorded for cell 1 names a cell that is gone by the time the run starts; it is
    // skipped, and the earlier cancelled fade on cell 0 finishes at 100.
    list->removeCell(1);
    list->startAnimations();
    finishRun();
    EXPECT_EQ(list->cellDimensions(0).transparency, 100);
    EXPECT_EQ(completedTags.size(), 1u);

    list->animateCellTransparency(0, 100, 0);
    list->startAnimations();
    // Closing the window during a run cancels it, so no further completion is logged.
    window->close();
    clock.advance(500);
    EXPECT_EQ(completedTags.size(), 1u) << "closing cancels the run";
}

TEST_F(KIVSimpleListTest, TheOwnerRemovesCellsOnCompletionAndAsksForARelayout)
{
    fill(3);
    list->animateCellTransparency(1, 0, 100);
    // A tag asking the owner to remove cell 1 when the run ends.
    list->animationTags.append(QVariant::fromValue(QVariantList{QStringLiteral("remove"), 1}));
    list->animationsComplete = [this](KIVSimpleList& l, const QVariantList& tags, bool& relayout) {
        completedTags.push_back(tags);
        for (const QVariant& tag : tags) {
            const QVariantList pair = tag.toList();
            if (pair.size() == 2 && pair[0] == QStringLiteral("remove")) {
                // Removing in the callback and setting relayout makes the list start an animated
                // relayout in the same tick.
                l.removeCell(pair[1].toLongLong());
                relayout = true;
            }
        }
    };
    list->startAnimations();
    while (completedTags.empty() && list->isAnimating())
        clock.advance(KIVSimpleList::kTickMilliseconds);
    ASSERT_EQ(completedTags.size(), 1u);
    EXPECT_EQ(list->listCount(), 1);
    EXPECT_TRUE(list->isAnimating()) << "the relayout started in the same tick";
    finishRun();
    EXPECT_EQ(list->cellTag(1), QStringLiteral("cell 2"));
    // "cell 2" moves into index 1 and slides up to 24; the relayout run completes too, giving a
    // second tag list.
    EXPECT_EQ(list->cellDimensions(1).top, 24);
    EXPECT_EQ(completedTags.size(), 2u);
}

TEST_F(KIVSimpleListTest, PaintOffersCellsAndEmptyRowsDownToTheBottom)
{
    struct Offer {
        bool empty;
        qint64 index;
        double top;
        QColor colourOnEntry;
    };
    std::vector<Offer> offers;
    double textYSeen = 0;
    list->drawCell = [&](KIVSimpleList&, fw::Graphics& g, qint64 index, SimpleListCell cell, const QVariant&, double textX,
                         double textY) {
        EXPECT_EQ(textX, 4);
        textYSeen = textY;
        offers.push_back({false, index, cell.top, g.DrawingColor().toQColor()});
        g.setDrawingColor(fw::Color::fromQColor(QColor(255, 0, 0)));
    };
    list->drawEmptyCell = [&](KIVSimpleList&, fw::Graphics& g, qint64 index, SimpleListCell cell, double, double) {
        offers.push_back({true, index, cell.top, g.DrawingColor().toQColor()});
        g.setDrawingColor(fw::Color::fromQColor(QColor(255, 0, 0)));
    };

    // Empty rows of 20 from top 4 have tops 4 to 84, and 104 is past the height of 100, so five
    // rows are offered.
    list->grab();
    ASSERT_EQ(offers.size(), 5u) << "an empty list offers empty rows only";
    EXPECT_EQ(offers[4].index, 4);
    EXPECT_EQ(offers[4].top, 84);

    // A cell whose top is the bottom is still offered, an empty row there is not.
    fill(3);
    list->appendCell(QStringLiteral("at the bottom"));
    list->insertCell(4, QStringLiteral("at the bottom too"));
    list->appendCell(QStringLiteral("below"));
    list->updateLayout(false);
    // Cell tops run 4, 24, … 104; at height 84 cells 0 to 4 are offered (top ≤ 84) and cell 5 is
    // not.
    list->setHeight(84);
    offers.clear();
    list->grab();
    ASSERT_EQ(offers.size(), 5u);
    EXPECT_FALSE(offers[4].empty);
    EXPECT_EQ(offers[4].top, 84);
    for (const Offer& offer : offers)
        EXPECT_NE(offer.colourOnEntry, QColor(255, 0, 0)) << "each cell starts from a fresh state";

    QFontMetricsF metrics(list->font());
    // The text baseline centres the font in the row: ascent plus half of 20 minus the font height.
    EXPECT_NEAR(textYSeen, metrics.ascent() + (20 - metrics.height()) / 2, 1.0);
}

TEST_F(KIVSimpleListTest, RowsOfNoHeightDoNotHangThePaint)
{
    int emptyRows = 0;
    list->drawEmptyCell = [&](KIVSimpleList&, fw::Graphics&, qint64, SimpleListCell, double, double) { ++emptyRows; };
    // With zero-height rows no empty row is offered and the paint returns.
    list->cellHeight = 0;
    list->grab();
    EXPECT_EQ(emptyRows, 0);
}

TEST_F(KIVSimpleListTest, ScreenshotMidSlide)
{
    list->drawCell = [](KIVSimpleList&, fw::Graphics& g, qint64 index, SimpleListCell cell, const QVariant& value, double textX,
                        double textY) {
        g.setTransparency(cell.transparency);
        g.setDrawingColor(fw::Color::fromQColor(index % 2 ? QColor(225, 232, 245) : QColor(245, 245, 245)));
        g.FillRect(cell.left, cell.top, cell.width, cell.height);
        g.setDrawingColor(fw::Color::fromQColor(QColor(30, 30, 30)));
        g.DrawText(value.toString(), cell.left + textX, cell.top + textY);
    };
    window->show();
    fill(3);
    list->insertCell(0, QStringLiteral("Display sleep prevented"));
    // The new first cell fades from 100 to 0 while cell 1 slides from 4 to 24, so at 80 ms both
    // are mid-run.
    list->animateCellTransparency(0, 100, 0);
    list->updateLayout(true);
    clock.advance(80);

    QImage shot(list->size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    {
        QPainter painter(&shot);
        painter.drawPixmap(0, 0, list->grab());
    }
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(shot.save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/KIVSimpleList-mid-slide.png")));
    const int movingTop = int(list->cellDimensions(1).top);
    ASSERT_GT(movingTop, 4);
    ASSERT_LT(movingTop, 24);
    // Just below cell 1's current top the pixel shows cell 1's odd-index colour.
    EXPECT_EQ(shot.pixelColor(100, movingTop + 1), QColor(225, 232, 245));
    // Lets the run end before the fixture deletes the window.
    finishRun();
}
