/*
 * Checks the base chart items: what they report for events they do not implement, and that
 * collectInformation loads details once but retries after a throw. It also checks how shChartGroup
 * cuts its span into per-day rectangles, hit-tests and outlines them, and builds its tooltip.
 * Groups are built from a title, start, end, rowid and extra text. The hit tests set each
 * rectangle's position and size by hand.
 */
#include "tracking/nocturoDatabase.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartItem.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A timed item that counts its loadings and fails on demand.
class loadingItem : public shChartTimedItem {
public:
    int loads = 0;
    bool fail = false;

protected:
    // Every call that reaches this override counts in loads, including one that then throws, so
    // the count tells a real load from a skipped one.
    void Event_collectInformation(nocturoDatabase&) override
    {
        ++loads;
        if (fail)
            throw std::runtime_error("unreadable");
    }
    // Returning true is what makes IsEventImplemented("collectInformation") report the event; a
    // plain shChartTimedItem does not.
    bool handlesCollectInformation() const override { return true; }
};

TEST(chartItems, UnhandledEventsGiveTheirDefaults)
{
    shChartStaticItem label;
    EXPECT_TRUE(label.tooltip().isEmpty());
    EXPECT_EQ(label.status, 0);
    EXPECT_FALSE(label.IsEventImplemented("tooltip"));

    shChartTimedItem item;
    EXPECT_FALSE(item.isWithIn(0, 0));
    EXPECT_TRUE(item.highlightPath().isEmpty());
    EXPECT_EQ(item.frameRect(), Foundation::NSMakeRect(0, 0, 0, 0));
    EXPECT_FALSE(item.IsEventImplemented("collectInformation"));
}

TEST(chartItems, DetailsLoadOnceAndAgainAfterAFailure)
{
    nocturoDatabase database;
    loadingItem item;
    EXPECT_TRUE(item.IsEventImplemented("collectInformation"));
    // The failed load leaves hasCollectedData false, so the next call loads again. The throw and
    // the first success each count, giving loads = 2, and the third call is skipped.
    item.fail = true;
    EXPECT_THROW(item.collectInformation(database), std::runtime_error);
    EXPECT_FALSE(item.hasCollectedData());
    item.fail = false;
    item.collectInformation(database);
    item.collectInformation(database);
    EXPECT_EQ(item.loads, 2);
    EXPECT_TRUE(item.hasCollectedData());

    // An item without details is only marked loaded.
    shChartTimedItem plain;
    plain.collectInformation(database);
    EXPECT_TRUE(plain.hasCollectedData());
}

TEST(chartGroups, CutTheirSpanIntoDays)
{
    struct Piece {
        double dayOffset, fromMidnight, duration;
    };
    struct Case {
        const char* name;
        fw::Date start, end;
        std::vector<Piece> pieces;
    };
    // Each piece is the day after the start's day, the seconds from that midnight, and the length.
    // For example, 22:00 to 06:30 gives 79200 + 7200 before midnight and 0 + 23400 after it. An
    // end exactly at midnight adds no empty piece. Zero and negative spans still give one piece of
    // that length.
    const Case cases[] = {
        {"overnight", fw::Date(2024, 3, 4, 22, 0, 0), fw::Date(2024, 3, 5, 6, 30, 0), {{0, 79200, 7200}, {1, 0, 23400}}},
        {"two midnights", fw::Date(2024, 3, 4, 23, 0, 0), fw::Date(2024, 3, 6, 1, 0, 0),
         {{0, 82800, 3600}, {1, 0, 86400}, {2, 0, 3600}}},
        {"ends at midnight", fw::Date(2024, 3, 4, 22, 0, 0), fw::Date(2024, 3, 5, 0, 0, 0), {{0, 79200, 7200}}},
        {"one whole day", fw::Date(2024, 3, 4), fw::Date(2024, 3, 5), {{0, 0, 86400}}},
        {"a day and a second", fw::Date(2024, 3, 4), fw::Date(2024, 3, 5, 0, 0, 1), {{0, 0, 86400}, {1, 0, 1}}},
        {"empty", fw::Date(2024, 3, 4, 12, 0, 0), fw::Date(2024, 3, 4, 12, 0, 0), {{0, 43200, 0}}},
        {"backwards", fw::Date(2024, 3, 4, 12, 0, 0), fw::Date(2024, 3, 4, 11, 0, 0), {{0, 43200, -3600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shChartGroup group("Screen Off", c.start, c.end, 7, {});
        EXPECT_EQ(group.status, 1);
        EXPECT_EQ(group.rowid, 7);
        EXPECT_EQ(group.duration(), c.end.TotalSeconds() - c.start.TotalSeconds());
        // The start's day is the floor of its TotalSeconds over 86400.
        const double day = std::floor(c.start.TotalSeconds() / 86400);
        ASSERT_EQ(group.rects.size(), c.pieces.size());
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(group.rects[i].dayInTime, day + c.pieces[i].dayOffset);
            EXPECT_EQ(group.rects[i].secondsFromMidnight, c.pieces[i].fromMidnight);
            EXPECT_EQ(group.rects[i].duration, c.pieces[i].duration);
        }
    }
}

TEST(chartGroups, HitTestAndOutlineFollowTheirRectangles)
{
    // 22:00 to 06:00 crosses one midnight, so rects holds two pieces.
    shChartItemOfInterest group("Screen Off", fw::Date(2024, 3, 4, 22, 0, 0), fw::Date(2024, 3, 5, 6, 0, 0), 1, {});
    EXPECT_EQ(group.mAhDischargedTotal, 0);
    group.rects[0].X = 10;
    group.rects[0].Y = 100;
    group.rects[0].width = 20;
    group.rects[0].height = 2;
    group.rects[1].X = 40;
    group.rects[1].Y = 0;
    group.rects[1].width = 20;
    group.rects[1].height = 1;
    struct Case {
        double x, y;
        bool hit;
    };
    // The first piece is hit on its edges inclusive, and missed half a unit outside them. The
    // second piece, of height 1, is hit for y from -2.9 to 4.9 but not at 5.
    const Case cases[] = {
        {10, 100, true}, {30, 102, true}, {30.5, 101, false}, {20, 102.5, false},
        // The thin piece is hit near its line whatever x is.
        {500, 4.9, true}, {500, -2.9, true}, {500, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(group.isWithIn(c.x, c.y), c.hit);
    }
    // The outline covers both pieces, x from 10 to 60 and y from 0 to 102. frameRect stays zero
    // and is not reported as implemented, while tooltip is.
    EXPECT_EQ(group.highlightPath().boundingRect(), QRectF(10, 0, 50, 102));
    EXPECT_EQ(group.frameRect(), Foundation::NSMakeRect(0, 0, 0, 0));
    EXPECT_TRUE(group.IsEventImplemented("tooltip"));
    EXPECT_FALSE(group.IsEventImplemented("frameRect"));
}

TEST(chartGroups, TooltipNamesTheSpan)
{
    const fw::Date evening(2024, 3, 4, 23, 10, 0);
    const fw::Date morning(2024, 3, 5, 6, 40, 0);
    shChartGroup overnight("Screen Off", evening, morning, 1, "Wake reason: lid");
    const QStringList lines = overnight.tooltip().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Screen Off - 7h 30m");
    EXPECT_EQ(lines[1], "From: " + chartDisplayDateTime(evening));
    EXPECT_EQ(lines[1], "From: Mar 4, '24 at 11:10:00 PM");
    EXPECT_EQ(lines[2], "Until: " + chartDisplayDateTime(morning));
    EXPECT_EQ(lines[3], "Wake reason: lid");

    // With empty extra text there is no fourth line. A length under an hour shows only minutes,
    // and an end on the start's day shows its time without the date.
    shChartGroup afternoon("Insomnia", fw::Date(2024, 3, 4, 13, 0, 0), fw::Date(2024, 3, 4, 13, 20, 0), 1, {});
    EXPECT_EQ(afternoon.tooltip().split('\n'), QStringList({"Insomnia - 20m", "From: Mar 4, '24 at 1:00:00 PM",
                                                            "Until: 1:20:00 PM"}));
}

}  // namespace
