/*
 * Checks fw::Graphics drawing on fw::Picture by reading pixels back. The areas covered are colour
 * and transparency, text metrics and baseline placement, wrapping, shape extents against their
 * pens, clipping, state saving, picture scaling and clearing. Paper gives each case a fresh white
 * picture with black selected, so any inked pixel comes from the case itself. Coordinates are in
 * points, and a Picture built with a scale holds scale times as many pixels per side.
 */
#include "fw/ui/Graphics.h"
#include "fw/ui/Picture.h"
#include "UiTest.h"

#include <QApplication>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A white picture to draw on in black, read back pixel by pixel.
struct Paper {
    // Fills white first and only then selects black, so the fill itself never counts as ink.
    explicit Paper(int width = 100, int height = 60, double scale = 1.0) : picture(width, height, scale)
    {
        g().setDrawingColor(fw::RGB(255, 255, 255));
        g().FillRect(0, 0, width, height);
        g().setDrawingColor(fw::RGB(0, 0, 0));
    }
    fw::Graphics& g() { return picture.graphics(); }
    QColor at(int x, int y) const { return picture.image().pixelColor(x, y); }
    bool inked(int x, int y) const { return uitest::inked(picture.image(), x, y); }
    // The rows that hold any ink.
    std::pair<int, int> inkRows() const
    {
        int top = -1;
        int bottom = -1;
        const QImage& image = picture.image();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (uitest::inked(image, x, y)) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        }
        return {top, bottom};
    }

    fw::Picture picture;
};

// The fourth fw::RGB argument counts transparency, the complement of Qt alpha: omitted or 0 is
// opaque, 255 is clear, and 55 gives alpha 200. Out-of-range values are clamped: 300 becomes 255,
// -5 becomes 0 and 999 becomes full transparency.
TEST(Color, AlphaByteCountsTransparency)
{
    struct Case {
        fw::Color color;
        QColor expected;
    };
    const Case cases[] = {
        {fw::RGB(10, 20, 30), QColor(10, 20, 30, 255)},
        {fw::RGB(10, 20, 30, 255), QColor(10, 20, 30, 0)},
        {fw::RGB(10, 20, 30, 55), QColor(10, 20, 30, 200)},
        {fw::RGB(300, -5, 128, 999), QColor(255, 0, 128, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.name(QColor::HexArgb).toStdString());
        EXPECT_EQ(c.color.toQColor(), c.expected);
        // Skips the round trip for the clamped case, whose red 255 cannot give back 300.
        if (c.expected.red() != 255)
            EXPECT_EQ(fw::Color::fromQColor(c.expected), c.color);
    }
}

// Colour transparency and setTransparency each lower opacity, and they multiply. Red over white
// keeps red at 255 while green rises with the transparency. For example, alpha 128 and 50 percent
// give an opacity of about 0.5 × 0.5 = 0.25, so green is about 255 × 0.75 = 191.
TEST(Graphics, DrawingColorTransparencyAndPercentTransparencyBlend)
{
    struct Case {
        int alpha;
        double percent;
        int expectedGreen;  // red drawn over white: green falls with the opacity
    };
    const Case cases[] = {
        {0, 0, 0}, {255, 0, 255}, {128, 0, 128}, {0, 100, 255}, {0, 50, 128}, {128, 50, 191},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "alpha " << c.alpha << ", transparency " << c.percent);
        Paper paper(10, 10);
        paper.g().setDrawingColor(fw::RGB(255, 0, 0, c.alpha));
        paper.g().setTransparency(c.percent);
        paper.g().FillRect(0, 0, 10, 10);
        const QColor pixel = paper.at(5, 5);
        EXPECT_EQ(pixel.red(), 255);
        EXPECT_NEAR(pixel.green(), c.expectedGreen, 2);
    }
}

// DrawText's y is the baseline. Capitals must end at or above row 50 and start no higher than the
// ascent above it, while descenders must reach below it.
TEST(Graphics, TextSitsOnTheBaseline)
{
    Paper paper(200, 80);
    fw::Graphics& g = paper.g();
    g.setTextSize(24);
    const double baseline = 50;
    g.DrawText(QStringLiteral("HIT"), 10, baseline);
    const auto [top, bottom] = paper.inkRows();
    ASSERT_GE(top, 0) << "no text drawn";
    EXPECT_LT(bottom, baseline + 1) << "capitals end at the baseline";
    EXPECT_GE(top, baseline - g.FontAscent() - 1) << "and reach no higher than the ascent";
    EXPECT_LT(top, baseline - 10);

    Paper descending(200, 80);
    descending.g().setTextSize(24);
    descending.g().DrawText(QStringLiteral("gyp"), 10, baseline);
    EXPECT_GT(descending.inkRows().second, baseline) << "descenders hang below the baseline";
}

// The wrap width fits "three four" exactly, so the six words take three lines. A wrap of 0 means
// no wrapping, and an explicit newline starts a new line.
TEST(Graphics, WrappedTextTakesOneLineHeightPerLine)
{
    Paper paper(200, 200);
    fw::Graphics& g = paper.g();
    g.setTextSize(14);
    const QString text = QStringLiteral("one two three four five six");
    const double wrap = g.TextWidth(QStringLiteral("three four"));
    const double lineHeight = g.TextHeight();
    EXPECT_GT(g.TextWidth(text), wrap);
    EXPECT_NEAR(g.TextHeight(text, 0), lineHeight, 0.5);
    EXPECT_NEAR(g.TextHeight(text, wrap), 3 * lineHeight, 0.5);
    EXPECT_NEAR(g.TextHeight(QStringLiteral("a\nb"), 0), 2 * lineHeight, 0.5);

    g.DrawText(text, 0, 20, wrap);
    const auto [top, bottom] = paper.inkRows();
    EXPECT_GT(bottom - top, 2 * lineHeight - 2) << "three lines drawn";
    // Along row 25, no pixel from two points past the wrap width to the right edge may be inked.
    for (int x = int(wrap) + 2; x < 200; ++x)
        ASSERT_FALSE(paper.inked(x, 25)) << "ink past the wrap width at x " << x;
}

// A new Graphics uses the font named System at size 0, which resolves to the application font's
// family and point size. Doubling an explicit size roughly doubles the ascent. Turning bold on and
// off and returning to size 12 gives back the same width.
TEST(Graphics, SystemFontAtSizeZeroIsTheApplicationFont)
{
    Paper paper;
    fw::Graphics& g = paper.g();
    EXPECT_EQ(g.TextFont(), QStringLiteral("System"));
    EXPECT_EQ(g.TextSize(), 0);
    EXPECT_EQ(g.font().family(), QApplication::font().family());
    EXPECT_EQ(g.font().pointSizeF(), QApplication::font().pointSizeF());

    g.setTextSize(12);
    const double small = g.FontAscent();
    const double smallWidth = g.TextWidth(QStringLiteral("Nocturo"));
    g.setTextSize(24);
    EXPECT_NEAR(g.FontAscent(), 2 * small, 2);
    g.setBold(true);
    EXPECT_TRUE(g.font().bold());
    g.setBold(false);
    g.setTextSize(12);
    EXPECT_EQ(g.TextWidth(QStringLiteral("Nocturo")), smallWidth);
}

// Each shape stays within its rectangle, with the pen drawn inward. A 20 by 10 rect at 10,10 inks
// columns 10 to 29 and rows 10 to 19. A pen of 3 inks columns 10 to 12 and 27 to 29, a line inks
// both end points on one row only, and ovals leave their corners clear.
TEST(Graphics, ShapesKeepTheirPensInsideTheirRectangles)
{
    struct Probe {
        int x;
        int y;
        bool inked;
    };
    struct Case {
        const char* name;
        std::function<void(fw::Graphics&)> draw;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"FillRect", [](fw::Graphics& g) { g.FillRect(10, 10, 20, 10); },
         {{10, 10, true}, {29, 19, true}, {9, 10, false}, {30, 15, false}, {20, 20, false}}},
        {"DrawRect", [](fw::Graphics& g) { g.DrawRect(10, 10, 20, 10); },
         {{10, 15, true}, {29, 15, true}, {20, 10, true}, {20, 19, true}, {20, 15, false}, {9, 15, false},
          {30, 15, false}, {20, 20, false}}},
        {"DrawRect pen 3", [](fw::Graphics& g) { g.setPenSize(3); g.DrawRect(10, 10, 20, 20); },
         {{12, 20, true}, {27, 20, true}, {13, 20, false}, {9, 20, false}, {30, 20, false}}},
        {"DrawLine", [](fw::Graphics& g) { g.DrawLine(0, 10, 50, 10); },
         {{0, 10, true}, {50, 10, true}, {25, 9, false}, {25, 11, false}, {51, 10, false}}},
        {"FillOval", [](fw::Graphics& g) { g.FillOval(10, 10, 20, 20); },
         {{20, 20, true}, {10, 10, false}, {29, 29, false}, {30, 20, false}}},
        {"DrawOval", [](fw::Graphics& g) { g.DrawOval(10, 10, 20, 20); },
         {{20, 10, true}, {10, 20, true}, {20, 20, false}}},
        {"FillRoundRect", [](fw::Graphics& g) { g.FillRoundRect(10, 10, 40, 20, 16, 16); },
         {{30, 20, true}, {10, 20, true}, {10, 10, false}, {49, 29, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paper paper;
        c.draw(paper.g());
        for (const Probe& probe : c.probes)
            EXPECT_EQ(paper.inked(probe.x, probe.y), probe.inked) << "at " << probe.x << "," << probe.y;
    }
}

TEST(Graphics, ClipTranslatesAndConfines)
{
    Paper paper;
    // Clip returns a new Graphics whose origin is the clip's top left and whose size is the clip's
    // own, and drawing outside it is dropped. The nested clip starts at 25,25 on the paper and is
    // cut at the outer clip's last pixel, 29.
    fw::Graphics clip = paper.g().Clip(10, 10, 20, 20);
    EXPECT_EQ(clip.Width(), 20);
    EXPECT_EQ(clip.Height(), 20);
    clip.FillRect(0, 0, 5, 5);
    EXPECT_TRUE(paper.inked(10, 10));
    EXPECT_TRUE(paper.inked(14, 14));
    EXPECT_FALSE(paper.inked(15, 15));
    EXPECT_FALSE(paper.inked(5, 5));

    fw::Graphics inner = clip.Clip(15, 15, 100, 100);
    inner.FillRect(-50, -50, 500, 500);
    EXPECT_TRUE(paper.inked(25, 25));
    EXPECT_TRUE(paper.inked(29, 29));
    EXPECT_FALSE(paper.inked(30, 30)) << "nested clips stay inside the outer clip";
    EXPECT_FALSE(paper.inked(24, 30));

    paper.g().FillRect(50, 50, 5, 5);
    EXPECT_TRUE(paper.inked(52, 52)) << "the parent graphics is not clipped by its clips";
}

// RestoreState returns colour, pen size, text size and transparency to their saved values, so the
// transparency set after the save goes back to 0.
TEST(Graphics, RestoreStateBringsBackColourPenAndFont)
{
    Paper paper;
    fw::Graphics& g = paper.g();
    g.setDrawingColor(fw::RGB(255, 0, 0));
    g.setPenSize(2);
    g.setTextSize(13);
    g.SaveState();
    g.setDrawingColor(fw::RGB(0, 0, 255));
    g.setPenSize(5);
    g.setTextSize(30);
    g.setTransparency(40);
    g.RestoreState();
    EXPECT_EQ(g.DrawingColor(), fw::RGB(255, 0, 0));
    EXPECT_EQ(g.PenSize(), 2);
    EXPECT_EQ(g.TextSize(), 13);
    EXPECT_EQ(g.Transparency(), 0);
    g.RestoreState();  // more restores than saves change nothing
    EXPECT_EQ(g.DrawingColor(), fw::RGB(255, 0, 0));
}

TEST(Picture, CountsPointsAndDrawsAtItsScale)
{
    // At scale 2, a 10 by 5 point picture holds 20 by 10 pixels, and filling 5 by 5 points inks
    // pixels 0 to 9 each way.
    fw::Picture sprite(10, 5, 2.0);
    EXPECT_EQ(sprite.Width(), 10);
    EXPECT_EQ(sprite.Height(), 5);
    EXPECT_EQ(sprite.image().size(), QSize(20, 10));
    EXPECT_EQ(sprite.image().pixelColor(0, 0).alpha(), 0) << "a new picture is transparent";
    sprite.graphics().setDrawingColor(fw::RGB(0, 0, 255));
    sprite.graphics().FillRect(0, 0, 5, 5);
    EXPECT_EQ(sprite.image().pixelColor(9, 9), QColor(0, 0, 255));
    EXPECT_EQ(sprite.image().pixelColor(10, 9).alpha(), 0);

    Paper paper;
    // On scale-1 paper the sprite covers 5 by 5 points from 20,20. The nine-argument form below
    // stretches its 5 by 5 source points to 20 by 20 at 50,20, ending at 69,39.
    paper.g().DrawPicture(sprite, 20, 20);
    EXPECT_EQ(paper.at(20, 20), QColor(0, 0, 255));
    EXPECT_EQ(paper.at(24, 24), QColor(0, 0, 255));
    EXPECT_EQ(paper.at(25, 22), QColor(Qt::white)) << "drawn at its size in points";

    paper.g().DrawPicture(sprite, 50, 20, 20, 20, 0, 0, 5, 5);
    EXPECT_EQ(paper.at(69, 39), QColor(0, 0, 255)) << "a source rectangle in points, stretched";
}

// On a picture, ClearRect makes the area transparent. On a Graphics built over a painter with a
// background colour, it fills with that colour instead, here green over an opaque black image.
TEST(Graphics, ClearRectClearsToTransparentOrToTheBackground)
{
    Paper paper;
    paper.g().FillRect(0, 0, 100, 60);
    paper.g().ClearRect(10, 10, 10, 10);
    EXPECT_EQ(paper.at(15, 15).alpha(), 0);
    EXPECT_EQ(paper.at(25, 15), QColor(Qt::black));

    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    fw::Graphics g(painter, 20, 20, QColor(Qt::green));
    g.ClearRect(0, 0, 10, 20);
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(15, 5), QColor(Qt::black));
}

}
