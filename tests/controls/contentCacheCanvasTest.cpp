/*
 * Tests a canvas that shows up to two cached snapshot images side by side: it holds one reference
 * to each image, lays them out again on each assignment, and draws their backing pixels at point
 * size. The test subclass halves every rectangle converted from backing, as on a display of
 * backing scale 2, and counts layouts. Each test places a 400 × 200 canvas in a window and runs
 * the window's open events before use, and TearDown deletes the window only if it still exists.
 */
#include "controls/dressing/contentCacheCanvas.h"

#include "bridge/nsAppKit.h"
#include "fw/ui/Window.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A canvas on a display of backing scale 2, where a snapshot has twice the pixels of the
// view it was taken of.
class RetinaCacheCanvas : public contentCacheCanvas {
public:
    using contentCacheCanvas::contentCacheCanvas;

    int layouts = 0;
    void updateLayout() override
    {
        ++layouts;
        contentCacheCanvas::updateLayout();
    }

protected:
    Foundation::NSRect convertRectFromBacking(const Foundation::NSRect& rect) const override
    {
        // Halves origin and size alike, so 200 backing pixels become 100 points.
        return Foundation::NSRect({rect.origin.x / 2, rect.origin.y / 2}, {rect.size.width / 2, rect.size.height / 2});
    }
};

ns::Ref<ns::Image> cacheCanvasSnapshot(int width, int height, QColor color)
{
    // Filled with a single colour, so any pixel of a drawn image has that colour.
    QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(color);
    return ns::make<ns::Image>(pixels);
}

class ContentCacheCanvasTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = fw::Window::create<fw::Window>();
        window->resize(400, 200);
        canvas = new RetinaCacheCanvas(window);
        canvas->setBounds(0, 0, 400, 200);
        window->runOpenEvents();
    }
    void TearDown() override { delete window; }

    QImage shown() const { return canvas->grab().toImage(); }

    QPointer<fw::Window> window;
    RetinaCacheCanvas* canvas = nullptr;
};

TEST_F(ContentCacheCanvasTest, HoldsOneReferenceToEachImageUntilReplacedReleasedOrClosed)
{
    ns::Ref<ns::Image> first = cacheCanvasSnapshot(40, 40, Qt::red);
    ns::Ref<ns::Image> second = cacheCanvasSnapshot(40, 40, Qt::green);
    // A new snapshot starts with the single reference held by its Ref.
    ASSERT_EQ(first->retainCount(), 1);

    canvas->setCachedImage(first.get());
    canvas->setSecondCachedImage(second.get());
    // The canvas adds exactly one reference to each image.
    EXPECT_EQ(first->retainCount(), 2);
    EXPECT_EQ(second->retainCount(), 2);

    // The image already held stays held: the new reference is taken before the old one goes.
    canvas->setCachedImage(first.get());
    // The count stays at 2, one from the Ref and one from the canvas.
    EXPECT_EQ(first->retainCount(), 2);
    EXPECT_EQ(canvas->cachedImage(), first.get());

    ns::Ref<ns::Image> third = cacheCanvasSnapshot(40, 40, Qt::blue);
    canvas->setCachedImage(third.get());
    // Replacing first gives up the canvas's reference to it, leaving only the Ref.
    EXPECT_EQ(first->retainCount(), 1);
    EXPECT_EQ(third->retainCount(), 2);

    canvas->releaseImages();
    EXPECT_EQ(third->retainCount(), 1);
    EXPECT_EQ(second->retainCount(), 1);
    EXPECT_EQ(canvas->cachedImage(), nullptr);
    EXPECT_EQ(canvas->secondCachedImage(), nullptr);
    // With both images released nothing is drawn, so the pixel is the window's background.
    EXPECT_EQ(shown().pixelColor(10, 10), window->palette().color(QPalette::Window)) << "nothing is drawn";

    // Closing the window gives the images up without the owner asking.
    canvas->setCachedImage(first.get());
    canvas->setSecondCachedImage(second.get());
    window->close();
    // Delivers pending deferred deletions, so anything deleted later on close is gone before the
    // counts are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(first->retainCount(), 1);
    EXPECT_EQ(second->retainCount(), 1);
}

TEST_F(ContentCacheCanvasTest, DrawsBackingPixelsAsPointsWithTheSecondImageWhereTheFirstEnds)
{
    ns::Ref<ns::Image> first = cacheCanvasSnapshot(200, 120, Qt::red);   // 100 × 60 points
    ns::Ref<ns::Image> second = cacheCanvasSnapshot(100, 120, Qt::green);  // 50 × 60 points
    // The second image is set before the first, so laying out the first must move the second.
    canvas->setSecondCachedImage(second.get());
    canvas->setCachedImage(first.get());
    EXPECT_EQ(canvas->layouts, 2) << "every assignment lays the images out";
    EXPECT_DOUBLE_EQ(canvas->imageRect().size.width, 100);
    EXPECT_DOUBLE_EQ(canvas->imageRect().size.height, 60);
    // The second image begins at x = 100, the first image's width in points.
    EXPECT_DOUBLE_EQ(canvas->secondImageRect().origin.x, 100) << "the layout follows a later first image";

    struct Probe {
        int x, y;
        QColor color;
    };
    const QColor background = window->palette().color(QPalette::Window);
    // Points just inside and just outside each image: red up to (99, 59), green from x 100 to 149,
    // background from x 150 on and from y 60 down.
    const Probe probes[] = {{0, 0, Qt::red},     {99, 59, Qt::red},  {100, 0, Qt::green},
                            {149, 59, Qt::green}, {150, 10, background}, {10, 60, background}};
    QImage image = shown();
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(image.pixelColor(p.x, p.y), p.color);
    }

    // Without a first image the second stays where the first one ended.
    canvas->setCachedImage(nullptr);
    EXPECT_DOUBLE_EQ(canvas->imageRect().size.width, 100) << "nil leaves the rectangle as it was";
    image = shown();
    EXPECT_EQ(image.pixelColor(10, 10), background);
    // x = 120 still lies inside the second image, which keeps its span of 100 to 150.
    EXPECT_EQ(image.pixelColor(120, 10), QColor(Qt::green));
}

}
