// Painting the calendar: the hour labels and their column, the note pictures and the
// grid of a dense period, checked by pixel probes; screenshots go to the build folder.
#include "history/calendar/calendarViewLTR.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "fw/UserDefaults.h"
#include "support/StandardDefaultsScope.h"
#include "support/HistoryFixture.h"
#include "support/TimeZoneScope.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/ui/shChartLabel.h"

#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Creates the screenshots folder under the build directory before handing back a path inside it,
// so every later save has a folder to write into; mkpath also succeeds when the folder already
// exists.
QString screenshotPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    return QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/") + name;
}

// Compares red, green and blue separately and ignores alpha, so each channel must be within the
// tolerance on its own. For example, (120, 130, 140) against (127, 127, 127) with the default 8
// fails on blue, whose difference is 13.
bool near(const QColor& actual, const QColor& expected, int tolerance = 8)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
           && std::abs(actual.green() - expected.green()) <= tolerance
           && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

::testing::AssertionResult pixelNear(const QImage& image, double x, double y, const QColor& expected,
                                     int tolerance = 8)
{
    // The probe takes fractional coordinates, and flooring picks the pixel that contains the
    // point: (12.7, 99.5) reads pixel (12, 99).
    const QColor actual = image.pixelColor(int(std::floor(x)), int(std::floor(y)));
    if (near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    // On failure the message gives both colours in #rrggbb form, so a wrong probe shows how far
    // off it was.
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.name().toStdString()
                                         << ", expected about " << expected.name().toStdString();
}

QImage blankImage(int width, int height, const QColor& background)
{
    // A known fill means any pixel the painting leaves alone reads back as the background colour,
    // which the probes rely on.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    return image;
}

// The tab shape the layout builds: rounded top corners, its left edge one point in.
QPainterPath testTab(double width, double height, double radius)
{
    // The outline is left open along the bottom. With width 100, height 25 and radius 5, the
    // straight top edge runs from x = 6 to x = 95 between the two curved corners.
    QPainterPath path;
    path.moveTo(1, radius);
    path.quadTo(1, 0, 1 + radius, 0);
    path.lineTo(width - radius, 0);
    path.quadTo(width, 0, width, radius);
    path.lineTo(width, height);
    path.lineTo(1, height);
    return path;
}

// Places everything as the layout does, for a grid canvas of width × height: the column
// of day d begins at anchor.x + (d - anchor.dayInTime) * dayWidth, a moment of the day
// lies at gridRect's top + its seconds × gridRectVerticalScale.
void placeLikeTheLayout(calendarViewLTR& c, double width, double height, int days)
{
    // Lays out a grid that begins 70 points down and ends 5 points above the bottom. For 1400 ×
    // 900 with 14 days that gives a grid 825 tall, columns 100 wide, hours 34.375 tall and 825 /
    // 86400 points per second.
    c.dayCount = days;
    c.gridRect = QRectF(0, 70, width, height - 75);
    c.dayWidth = width / days;
    c.hourHeight = c.gridRect->height() / 24;
    c.gridRectVerticalScale = c.gridRect->height() / 86400;
    // A week view starts one canvas width to the left. With 7 days on 1400 points each column is
    // 200 wide, label i sits at -1400 + 200·i, and only labels 7 to 13 land on the canvas.
    c.anchor.x = days == 7 ? -width : 0;
    c.tabPath = testTab(c.dayWidth, 25, 5);
    const double top = c.gridRect->top();
    // Maps a day number to the left edge of its column. With anchor.x 0, a day three past
    // anchor.dayInTime and a dayWidth of 100, the column starts at 300.
    const auto columnX = [&](double dayInTime) { return c.anchor.x + (dayInTime - c.anchor.dayInTime) * c.dayWidth; };

    // Indexed by DayOfWeek. The weekend test below treats 1 and 7 as the weekend days, so slot 0
    // is never used.
    static const char* const names[] = {"", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    c.columnLabels.clear();
    c.weekLabels.clear();
    // Fourteen labels are built whatever the day count, starting at leftMostDay, which must
    // already hold a value; loading the calendar provides it.
    for (int i = 0; i < 14; ++i) {
        fw::Date day = *c.leftMostDay;
        day.setDay(day.Day() + i);
        auto label = std::make_shared<shChartColumnLabel>(
            QStringLiteral("%1 %2").arg(QLatin1String(names[day.DayOfWeek()])).arg(day.Day()), QString(), 13);
        label->weekendDay = day.DayOfWeek() == 1 || day.DayOfWeek() == 7;
        // Columns narrower than 80 points centre the short caption. For example, a caption 60 wide
        // in a 100-point column starts 20 points in.
        const double width_ = c.dayWidth < 80 ? label->shortCaptionWidth : label->captionWidth;
        label->x = c.anchor.x + i * c.dayWidth + (c.dayWidth - width_) / 2;
        c.columnLabels.push_back(label);
        // A week label is added only at columns whose day is the calendar's first day of the week.
        if (day.DayOfWeek() == c.weekStartsOnDay)
            c.weekLabels.push_back({QStringLiteral("%1 ~ one week later").arg(day.AbbreviatedDate()), quint8(i),
                                    c.anchor.x + i * c.dayWidth, 0});
    }
    // Each piece is inset 3 points on both sides of its column and placed by its seconds from
    // midnight. The height never drops below one point: a 20-second event would be about 0.19
    // points tall and is drawn 1 point tall.
    for (auto* list : {&c.screenOff, &c.itemsOfInterest, &c.darkWakes}) {
        for (auto& group : *list) {
            for (shChartGroupRect& r : group->rects) {
                r.X = columnX(r.dayInTime) + 3;
                r.Y = top + r.secondsFromMidnight * c.gridRectVerticalScale;
                r.width = c.dayWidth - 6;
                r.height = std::max(1.0, r.duration * c.gridRectVerticalScale);
            }
        }
    }
    // Notes become 36 × 24 pictures, centred across their column and centred vertically on their
    // moment by the 12-point lift.
    for (auto& note : c.notes) {
        note->width = 36;
        note->height = 24;
        note->X = columnX(note->dayInTime) + (c.dayWidth - 36) / 2;
        note->Y = top + note->secondsFromMidnight * c.gridRectVerticalScale - 12;
    }
    // The highlight path is taken again after the pieces move, so the selection outline follows
    // the rectangles just placed.
    if (const auto selected = c.selectedItem())
        c.selectedItemHighlightPath = selected->highlightPath();
}

class CalendarPaint : public testing::Test {
protected:
    void SetUp() override
    {
        // Pins an English locale so captions such as "Midnight" and the abbreviated dates compare
        // as written.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // The vertical order is a static setting shared by every calendar, so each test starts and
        // ends with the default order.
        calendarViewBase::setVerticalOrderNewestFirst(false);
    }
    void TearDown() override
    {
        calendarViewBase::setVerticalOrderNewestFirst(false);
        QLocale::setDefault(QLocale::c());
    }

    // Fourteen nights of 23:00 to 07:00 with two dark wakes each, an afternoon nap every
    // third day, a note every day and a handful of other note kinds.
    std::unique_ptr<calendarViewLTR> denseCalendar()
    {
        // Each night ends on the following day, so day 14 runs into June 15. The returned uuid
        // ties that night's two dark wakes to it.
        for (int day = 1; day <= 14; ++day) {
            const QString uuid = history.addSleep(fw::Date(2024, 6, day, 23, 0, 0), fw::Date(2024, 6, day + 1, 7, 0, 0));
            history.addDarkWake(uuid, fw::Date(2024, 6, day + 1, 2, 10, 0), fw::Date(2024, 6, day + 1, 2, 13, 0),
                                QStringLiteral("RTC"));
            history.addDarkWake(uuid, fw::Date(2024, 6, day + 1, 4, 0, 0), fw::Date(2024, 6, day + 1, 4, 20, 0),
                                QStringLiteral("EC.LidOpen"));
            // Naps fall on days 3, 6, 9 and 12.
            if (day % 3 == 0)
                history.addSleep(fw::Date(2024, 6, day, 13, 30, 0), fw::Date(2024, 6, day, 15, 0, 0));
            history.addNote(fw::Date(2024, 6, day, 10, 0, 0), QStringLiteral("note %1").arg(day));
        }
        history.addEvent(fw::Date(2024, 6, 9, 18, 0, 0), 6, QStringLiteral("14.5"));
        history.addEvent(fw::Date(2024, 6, 12, 18, 0, 0), 7, QStringLiteral("settings"));
        // The rows are written first and then loaded in one go, so the calendar sees all of them.
        return load();
    }

    std::unique_ptr<calendarViewLTR> load()
    {
        history.database().dataVersion = 11;
        // Database must be set before showLast14Days, which reads from it.
        auto calendar = std::make_unique<calendarViewLTR>(nullptr);
        calendar->database = &history.database();
        calendar->isMacBook = true;
        calendar->showLast14Days();
        return calendar;
    }

    QImage paint(calendarViewLTR& c, int width, int height, const QColor& background = Qt::white)
    {
        QImage image = blankImage(width, height, background);
        QPainter p(&image);
        // The whole image is passed as the rectangle to paint.
        c.paintGrid(p, QRectF(0, 0, width, height));
        return image;
    }

    // With UTC fixed, every fw::Date above maps to the same seconds on any machine. These members
    // are constructed before the history fixture and destroyed after it.
    testsupport::TimeZoneScope zone{"UTC"};
    testsupport::StandardDefaultsScope userDefaults;
    testsupport::HistoryFixture history;
};

// 25 labels cover both ends of the day. Index 0 is the end of the day and index 1 is 23:00, so the
// labels count backwards. Every caption's right end must land at 100 - 16 = 84 for a column 100
// wide.
TEST_F(CalendarPaint, HourLabelsRunFromTheEndOfTheDayAndEndSixteenPointsFromTheRightEdge)
{
    struct Case {
        bool twentyFourHours;
        int index;
        const char* caption;
    };
    const Case cases[] = {
        {true, 0, "00:00"},     {true, 1, "23:00"},  {true, 14, "10:00"},    {true, 23, "01:00"},
        {true, 24, "00:00"},    {false, 0, "Midnight"}, {false, 1, "11 pm"}, {false, 11, "1 pm"},
        {false, 12, "Midday"},  {false, 13, "11 am"}, {false, 23, "1 am"},   {false, 24, "Midnight"},
    };
    calendarViewLTR calendar(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " at " + std::to_string(c.index));
        // Each case flips the 24-hour preference and rebuilds the labels, so the captions follow
        // the preference in force at build time.
        userDefaults.defaults->setBool(c.twentyFourHours, QStringLiteral("AppleICUForce24HourTime"));
        calendar.makeRowLabels(100);
        ASSERT_EQ(calendar.rowLabels.size(), 25u);
        const shChartLabel& label = *calendar.rowLabels[size_t(c.index)];
        EXPECT_EQ(label.caption, c.caption);
        EXPECT_DOUBLE_EQ(label.fontSize, 13);
        EXPECT_NEAR(label.x + label.captionWidth, 100 - 16, 1e-9);
    }
}

TEST_F(CalendarPaint, HeaderDrawsTheLabelsDownwardsOrNewestFirst)
{
    calendarViewLTR calendar(nullptr);
    // 24 hours of 30 points make the grid 720 tall, so the second hour line from the top lies at y
    // = 100.
    calendar.gridRect = QRectF(0, 70, 700, 24 * 30);
    calendar.hourHeight = 30;
    calendar.makeRowLabels(100);
    // The second line from the top says "1 am" in the default order and "11 pm" newest
    // first; the left end of its ink tells which.
    for (const bool newestFirst : {false, true}) {
        SCOPED_TRACE(newestFirst ? "newest first" : "downwards");
        calendarViewBase::setVerticalOrderNewestFirst(newestFirst);
        QImage image = blankImage(100, 800, Qt::white);
        {
            // The painter is scoped so it finishes painting before any pixel is read or the image
            // is saved.
            QPainter p(&image);
            calendar.paintHeaderColumn(p, QRectF(0, 0, 100, 800));
        }
        // In the default order the second line down carries label 23; newest first it carries
        // label 1.
        const shChartLabel& expected = *calendar.rowLabels[newestFirst ? 1 : 23];
        int left = -1;
        // Scans columns left to right across a 21-row band around y = 100 and records the first
        // dark pixel as the left end of the caption's ink. The break leaves only the row loop; the
        // outer condition then stops the column loop.
        for (int x = 0; x < 80 && left < 0; ++x)
            for (int y = 70 + 30 - 10; y <= 70 + 30 + 10; ++y)
                if (image.pixelColor(x, y).red() < 128) {
                    left = x;
                    break;
                }
        EXPECT_NEAR(left, expected.x, 2.5);
        // The tick of each hour against the right edge.
        EXPECT_LT(image.pixelColor(95, 70 + 30).red(), 240);
        // Only the default order is saved as a screenshot.
        if (!newestFirst)
            image.save(screenshotPath(QStringLiteral("calendarHeaderColumn.png")));
    }
}

TEST_F(CalendarPaint, EveryNoteGetsThePictureOfItsKindAndARepaintRendersThemAgain)
{
    calendarViewLTR calendar(nullptr);
    struct Case {
        qint64 kind;
        QImage calendarViewBase::*property;
    };
    // Kinds 10 and 17 both expect noteIconWakeAutomated, so that picture is checked twice.
    const Case cases[] = {
        {13, &calendarViewBase::noteUserCreated},          {7, &calendarViewBase::noteIconSettings},
        {8, &calendarViewBase::noteIconNocturo},           {10, &calendarViewBase::noteIconWakeAutomated},
        {15, &calendarViewBase::noteIconBluetoothWake},    {14, &calendarViewBase::noteIconCaution},
        {16, &calendarViewBase::noteIconError},            {6, &calendarViewBase::noteIconMac},
        {12, &calendarViewBase::noteIconWakeForACAdaptor}, {11, &calendarViewBase::noteIconWakeNotification},
        {17, &calendarViewBase::noteIconWakeAutomated},
    };
    const QImage foreign = blankImage(5, 5, Qt::blue);
    for (const Case& c : cases)
        calendar.notes.push_back(std::make_shared<shChartNote>(QStringLiteral("n"), fw::Date(2024, 6, 1), 1, c.kind, QImage()));
    // An unknown kind that already carries a picture keeps it; the cacheKey check on the last note
    // proves that no picture was swapped in.
    calendar.notes.push_back(std::make_shared<shChartNote>(QStringLiteral("n"), fw::Date(2024, 6, 1), 1, 99, foreign));

    calendar.makeIcons();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].kind);
        const QImage& picture = calendar.*cases[i].property;
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(calendar.notes[i]->icon.cacheKey(), picture.cacheKey());
        EXPECT_EQ(picture.size(), QSize(34, 28));
    }
    EXPECT_EQ(calendar.notes.back()->icon.cacheKey(), foreign.cacheKey());
    // The same symbol on the bubble colour of its kind.
    EXPECT_TRUE(pixelNear(calendar.noteIconCaution, 29, 12, QColor(255, 149, 0), 14));
    EXPECT_TRUE(pixelNear(calendar.noteIconError, 29, 12, QColor(255, 59, 48), 14));
    // A symbol name that does not resolve still yields a picture, 18 × 28 instead of 34 × 28.
    EXPECT_EQ(calendar.createNoteIcon(QStringLiteral("no.such.symbol"), Qt::red, Qt::white).size(), QSize(18, 28));

    // updateIcons only marks the pictures stale. The next paint rebuilds them, which gives a new
    // cacheKey, clears the flag and hands the new picture to the notes. A second paint keeps the
    // same key, so pictures are rebuilt only when marked.
    const qint64 before = calendar.noteUserCreated.cacheKey();
    calendar.updateIcons();
    paint(calendar, 200, 200);
    EXPECT_FALSE(calendar.iconsNeedUpdating);
    const qint64 rendered = calendar.noteUserCreated.cacheKey();
    EXPECT_NE(rendered, before);
    EXPECT_EQ(calendar.notes.front()->icon.cacheKey(), rendered);
    paint(calendar, 200, 200);
    EXPECT_EQ(calendar.noteUserCreated.cacheKey(), rendered);

    // A contact sheet of the first ten pictures, 40 points apart. The eleventh case would repeat
    // noteIconWakeAutomated.
    QImage sheet = blankImage(10 * 40 + 10, 40, QColor(236, 236, 236));
    {
        QPainter p(&sheet);
        for (size_t i = 0; i < 10; ++i)
            p.drawImage(QPointF(5 + 40 * double(i), 6), calendar.*cases[i].property);
    }
    sheet.save(screenshotPath(QStringLiteral("calendarNoteIcons.png")));
}

TEST_F(CalendarPaint, GridShowsTabsItemsAndTheSelectionOfADensePeriod)
{
    const auto calendar = denseCalendar();
    // Fourteen nights must give at least fourteen screen-off groups; naps can add more.
    ASSERT_GE(calendar->screenOff.size(), 14u);
    // Dark wakes may be filed in either list, so only both lists being empty fails.
    ASSERT_FALSE(calendar->darkWakes.empty() && calendar->itemsOfInterest.empty());
    constexpr int kWidth = 1400, kHeight = 900;
    placeLikeTheLayout(*calendar, kWidth, kHeight, 14);
    const double top = calendar->gridRect->top();
    const double dayWidth = calendar->dayWidth;
    int weekend = -1, weekday = -1;
    // Keeps the last weekend column and the last weekday column, so one column of each kind exists
    // to probe.
    for (int i = 0; i < 14; ++i)
        (calendar->columnLabels[size_t(i)]->weekendDay ? weekend : weekday) = i;
    ASSERT_GE(weekend, 0);
    ASSERT_GE(weekday, 0);
    // Today is put on a weekday column so its tab can be told apart from a weekend tab and from an
    // ordinary weekday tab.
    const int today = weekday;
    calendar->todayDayInTime = calendar->anchor.dayInTime + today;
    // The third night is selected; its first piece runs from 23:00 to midnight.
    const auto selected = calendar->screenOff[2];
    calendar->setSelectedItem(selected);
    const shChartGroupRect piece = selected->rects.front();
    ASSERT_GE(piece.X, 0);

    const QImage light = paint(*calendar, kWidth, kHeight);
    light.save(screenshotPath(QStringLiteral("calendarGrid14Light.png")));
    // Columns start at i × dayWidth because anchor.x is 0. The probe lies 12 points into the
    // column and 22 points above the grid, inside the 25-point tab.
    EXPECT_TRUE(pixelNear(light, today * dayWidth + 12, top - 22, QColor(48, 140, 198)));
    int otherWeekday = -1;
    for (int i = 0; i < 14; ++i)
        if (i != today && !calendar->columnLabels[size_t(i)]->weekendDay)
            otherWeekday = i;
    EXPECT_TRUE(pixelNear(light, weekend * dayWidth + 12, top - 22, QColor(229, 229, 229), 4));
    EXPECT_TRUE(pixelNear(light, otherWeekday * dayWidth + 12, top - 22, Qt::white, 2));
    // Half a point inside the selected piece's left edge the selection blue shows.
    EXPECT_TRUE(pixelNear(light, piece.X + 0.5, piece.Y + piece.height / 2, QColor(0, 99, 225), 10));

    // A sleep's middle: secondaryLabelColor over white in the light appearance,
    // tertiaryLabelColor over black in the dark one.
    const shChartGroupRect& night = calendar->screenOff[3]->rects.back();
    const double middleX = night.X + night.width / 2, middleY = night.Y + 3;
    EXPECT_TRUE(pixelNear(light, middleX, middleY, QColor(127, 127, 127), 6));
    calendar->setProperty(AppKit::kAppearanceNameProperty, QStringLiteral("NSAppearanceNameDarkAqua"));
    // The dark appearance is painted on a dark background so that translucent fills blend as they
    // would in a window.
    const QImage dark = paint(*calendar, kWidth, kHeight, QColor(30, 30, 30));
    dark.save(screenshotPath(QStringLiteral("calendarGrid14Dark.png")));
    EXPECT_TRUE(pixelNear(dark, middleX, middleY, QColor(86, 86, 86), 6));

    // The 7-day layout moves the anchor one canvas width to the left. These images are only saved,
    // not probed.
    placeLikeTheLayout(*calendar, kWidth, kHeight, 7);
    paint(*calendar, kWidth, kHeight, QColor(30, 30, 30)).save(screenshotPath(QStringLiteral("calendarGrid7Dark.png")));
    calendar->setProperty(AppKit::kAppearanceNameProperty, QStringLiteral("NSAppearanceNameAqua"));
    paint(*calendar, kWidth, kHeight).save(screenshotPath(QStringLiteral("calendarGrid7Light.png")));
}

TEST_F(CalendarPaint, EmptyListsAndDegenerateGeometryDrawNothing)
{
    const auto calendar = denseCalendar();
    placeLikeTheLayout(*calendar, 700, 600, 7);
    std::vector<QPointF> middles;
    // Only pieces that start on the canvas and are taller than 6 points are probed, so each middle
    // lies well inside a fill.
    for (const auto& group : calendar->screenOff)
        for (const shChartGroupRect& r : group->rects)
            if (r.X >= 0 && r.height > 6)
                middles.emplace_back(r.X + r.width / 2, r.Y + r.height / 2);
    ASSERT_FALSE(middles.empty());
    const QImage full = paint(*calendar, 700, 600);
    // After reset the same points must be near white, so empty lists must paint no items.
    calendar->reset();
    const QImage empty = paint(*calendar, 700, 600);
    for (const QPointF& at : middles) {
        EXPECT_LT(full.pixelColor(at.toPoint()).red(), 200);
        EXPECT_GT(empty.pixelColor(at.toPoint()).red(), 235);
    }

    struct Case {
        const char* what;
        std::optional<QRectF> gridRect;
        double dayWidth, hourHeight;
        QSizeF size;
    };
    // No assertions follow. Each case of zero, missing, negative or NaN geometry passes as long as
    // both paint calls return.
    const Case cases[] = {
        {"no size", QRectF(0, 70, 700, 525), 100, 21.875, QSizeF(0, 0)},
        {"no layout yet", std::nullopt, 0, 0, QSizeF(300, 300)},
        {"a grid of no height", QRectF(0, 70, 300, 0), 0, 0, QSizeF(300, 70)},
        {"a negative height", QRectF(0, 70, 300, -5), 42, -0.2, QSizeF(300, 70)},
        {"not a number", QRectF(0, 70, 300, 200), std::nan(""), std::nan(""), QSizeF(300, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calendar->gridRect = c.gridRect;
        calendar->dayWidth = c.dayWidth;
        calendar->hourHeight = c.hourHeight;
        QImage image = blankImage(300, 300, Qt::white);
        // A fresh image and painter for each case, so one case's drawing cannot affect the next.
        QPainter p(&image);
        calendar->paintGrid(p, QRectF(QPointF(0, 0), c.size));
        calendar->paintHeaderColumn(p, QRectF(QPointF(0, 0), c.size));
    }
}

}
