/*
 * Tests chart labels. The constructor trims the caption and measures it in the "System" font at
 * the given size. A later fontSize change is applied only by update(). Column labels also keep a
 * short caption and its width.
 */
#include "fw/ui/Graphics.h"
#include "fw/ui/Picture.h"
#include "tracking/items/ui/shChartLabel.h"

#include <gtest/gtest.h>

namespace {

double widthIn(const QString& font, double size, const QString& text)
{
    // Measures through a small offscreen picture, so the expected width matches the label's own
    // measurement.
    fw::Picture picture(10, 10);
    picture.graphics().setTextFont(font);
    picture.graphics().setTextSize(size);
    return picture.graphics().TextWidth(text);
}

TEST(chartLabels, StoreTheTrimmedCaptionMeasuredInTheSystemFont)
{
    shChartLabel label("  10 PM ", {}, 11);
    EXPECT_EQ(label.caption, "10 PM");
    EXPECT_EQ(label.status, 0);
    EXPECT_TRUE(label.tooltip().isEmpty());
    EXPECT_GT(label.captionWidth, 0);
    EXPECT_EQ(label.captionWidth, widthIn("System", 11, "10 PM"));
    EXPECT_GT(label.verticalCenterOffset, 0);
}

TEST(chartLabels, MeasureAgainOnlyOnUpdate)
{
    shChartLabel label("Midnight", {}, 10);
    const double width = label.captionWidth;
    const double offset = label.verticalCenterOffset;
    label.fontSize = 20;
    // Changing fontSize alone leaves the stored width as it was; update() doubles the size's
    // effect on both width and offset.
    EXPECT_EQ(label.captionWidth, width);
    label.update();
    EXPECT_GT(label.captionWidth, width);
    EXPECT_GT(label.verticalCenterOffset, offset);
}

TEST(chartLabels, ColumnLabelsKeepAShortCaption)
{
    struct Case {
        const char* given;
        const char* caption;
        const char* shortCaption;
    };
    // The short caption is the first three characters of the trimmed caption, or all of it when
    // shorter. "Tu" stays "Tu".
    const Case cases[] = {
        {"Wednesday 14", "Wednesday 14", "Wed"},
        {"Tu", "Tu", "Tu"},
        {"  Sat  ", "Sat", "Sat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        shChartColumnLabel label(c.given, {}, 12);
        EXPECT_EQ(label.caption, c.caption);
        EXPECT_EQ(label.shortCaption, c.shortCaption);
        EXPECT_EQ(label.shortCaptionWidth, widthIn("System", 12, c.shortCaption));
        // weekendDay stays false even for "Sat", since the constructor does not set it.
        EXPECT_FALSE(label.weekendDay);
    }
}

}  // namespace
