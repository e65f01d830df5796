/*
 * Tests shChartNote. The type number picks the title, and types 2 and 18 give an empty one. The
 * moment sets secondsFromMidnight and dayInTime. The icon box set through X, Y, width and height
 * drives hit testing, the highlight outline and the frame.
 */
#include "tracking/nocturoDatabase.h"
#include "tracking/items/shChartNote.h"

#include <gtest/gtest.h>

namespace {

TEST(chartNotes, TakeTheirNameTimeAndTooltipFromTheirType)
{
    struct Case {
        qint64 type;
        const char* title;
    };
    const Case cases[] = {{6, "macOS Changed"},    {7, "Settings Changed"},  {8, "Nocturo Updated"},
                          {9, "Mac Changed"},      {10, "Automated wake"},   {11, "Notification Wake"},
                          {12, "AC Charger Wake"}, {13, "Note"},             {14, "Thermal Emergency"},
                          {15, "Bluetooth Wake"},  {16, "Error"},            {17, "Siri Wake"},
                          {2, ""},                 {18, ""}};
    const fw::Date moment(2024, 3, 4, 7, 45, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        shChartNote note("Coffee", moment, 42, c.type, QImage());
        EXPECT_EQ(note.Title, c.title);
        EXPECT_EQ(note.status, 1);
        EXPECT_EQ(note.rowid, 42);
        // For 7:45:30 this is 25200 + 2700 + 30 = 27930 seconds.
        EXPECT_EQ(note.secondsFromMidnight, 7 * 3600 + 45 * 60 + 30);
        EXPECT_EQ(note.dayInTime, std::floor(moment.TotalSeconds() / 86400));
        // The tooltip is the 12-hour time, " - ", the title, then the note text on a new line.
        EXPECT_EQ(note.tooltip(), QString("7:45:30 AM - ") + c.title + "\nCoffee");
    }
}

TEST(chartNotes, HitTestOutlineAndFrameFollowTheIconBox)
{
    shChartNote note({}, fw::Date(2024, 3, 4, 9, 0, 0), 1, 13, QImage());
    note.X = 100;
    note.Y = 50;
    note.width = 20;
    note.height = 20;
    // Both edges count: the box spans 100..120 across and 50..70 down, so 120.5 and 49.9 fall
    // outside.
    EXPECT_TRUE(note.isWithIn(100, 50));
    EXPECT_TRUE(note.isWithIn(120, 70));
    EXPECT_FALSE(note.isWithIn(120.5, 70));
    EXPECT_FALSE(note.isWithIn(110, 49.9));
    // The outline is inset 2.5 on each side (15 wide) and reaches 1.5 beyond the box at top and
    // bottom (23 tall). The frame adds 9 to the height, giving 29.
    EXPECT_EQ(note.highlightPath().boundingRect(), QRectF(102.5, 48.5, 15, 23));
    EXPECT_EQ(note.frameRect(), Foundation::NSMakeRect(100, 50, 20, 29));
    EXPECT_TRUE(note.tooltip().endsWith("\n"));

    nocturoDatabase database;
    // With an empty database, collectInformation still marks the note as collected, and
    // IsEventImplemented reports false for it.
    note.collectInformation(database);
    EXPECT_TRUE(note.hasCollectedData());
    EXPECT_FALSE(note.IsEventImplemented("collectInformation"));
}

}  // namespace
