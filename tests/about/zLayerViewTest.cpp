#include "about/welcome_zLayerView.h"

#include "bridge/NSImage.h"
#include "bridge/nsSystem.h"
#include "controls/animation/KLAnimator.h"
#include "fw/ui/Window.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Foundation::NSMakeRect;
using Foundation::NSRect;

QVariant rectValue(double x, double y, double width, double height)
{
    return QVariant::fromValue(QRectF(x, y, width, height));
}

void expectRect(const NSRect& actual, const NSRect& expected)
{
    EXPECT_DOUBLE_EQ(actual.origin.x, expected.origin.x);
    EXPECT_DOUBLE_EQ(actual.origin.y, expected.origin.y);
    EXPECT_DOUBLE_EQ(actual.size.width, expected.size.width);
    EXPECT_DOUBLE_EQ(actual.size.height, expected.size.height);
}

// A solid image standing in for "Z_50", so that painting can be probed.
std::shared_ptr<NSImage> solidIcon(QColor color)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    auto native = ns::make<ns::Image>(image);
    return std::make_shared<NSImage>(native.get(), true);
}

class ZLayerViewTest : public testing::Test {
protected:
    ZLayerViewTest()
    {
        welcome_zLayerView::setZIcon(nullptr);
        welcome_zLayerView::setSourceRect(NSRect());
        parent.resize(600, 441);
    }
    ~ZLayerViewTest() override
    {
        KLAnimator::removeAllAnimations(&layer);
        welcome_zLayerView::setZIcon(nullptr);
        welcome_zLayerView::setSourceRect(NSRect());
        ns::Bundle::setMainBundleRoot(QString());
    }

    // The layer painted alone onto transparency.
    QImage rendered()
    {
        QImage image(layer.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        layer.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    QWidget parent;
    welcome_zLayerView layer{&parent};
    std::shared_ptr<KLAnimator> animator = KLAnimator::create(nullptr, QString(), 1, QVariant(), QVariant());
};

}

// One step sets the opacity (ramps of a fifth at either end, full between), the
// interpolated rectangle turned bottom-up in the 441-high parent, and overlay = p − 0.3.
TEST_F(ZLayerViewTest, UpdateRuleAtEachProgress)
{
    struct Case {
        double progress;
        double alphaBefore;
        double alpha;
        NSRect frame;  // bottom-up
    };
    // From (0, 100, 20, 20) to (100, 0, 60, 60), top-down.
    const Case cases[] = {
        {0.0, 1.0, 0.0, NSMakeRect(0, 321, 20, 20)},
        {0.1, 0.0, 0.5, NSMakeRect(10, 327, 24, 24)},
        {0.2, 0.5, 1.0, NSMakeRect(20, 333, 28, 28)},
        {0.5, 0.25, 1.0, NSMakeRect(50, 351, 40, 40)},
        {0.5, 1.0, 1.0, NSMakeRect(50, 351, 40, 40)},
        {0.8, 0.5, 1.0, NSMakeRect(80, 369, 52, 52)},
        {0.9, 1.0, 0.5, NSMakeRect(90, 375, 56, 56)},
        {1.0, 1.0, 0.0, NSMakeRect(100, 381, 60, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        layer.setAlphaValue(c.alphaBefore);
        layer.animationUpdate(QStringLiteral("zAnimation"), c.progress, rectValue(0, 100, 20, 20),
                              rectValue(100, 0, 60, 60), *animator);
        EXPECT_DOUBLE_EQ(layer.alphaValue(), c.alpha);
        EXPECT_DOUBLE_EQ(layer.overlay, c.progress - 0.3);
        expectRect(layer.frame(), c.frame);
        // The widget itself stands where the top-down rectangle says.
        const QRect topDown = QRect(int(c.frame.origin.x), int(441 - c.frame.origin.y - c.frame.size.height),
                                    int(c.frame.size.width), int(c.frame.size.height));
        EXPECT_EQ(layer.geometry(), topDown);
    }
}

TEST_F(ZLayerViewTest, ConvertsWithTheParentOrTheWindowContentHeight)
{
    layer.animationUpdate(QString(), 0, rectValue(239, 107, 25, 25), rectValue(0, 0, 1, 1), *animator);
    expectRect(layer.frame(), NSMakeRect(239, 309, 25, 25));

    // Directly in a window: the window's content height; a rectangle may also come as
    // the native structure.
    fw::Window window;
    window.resize(600, 324);
    welcome_zLayerView inWindow(&window);
    inWindow.animationUpdate(QString(), 0, QVariant::fromValue(NSMakeRect(92, 146, 25, 25)), rectValue(0, 0, 1, 1),
                             *animator);
    expectRect(inWindow.frame(), NSMakeRect(92, 153, 25, 25));
    EXPECT_EQ(inWindow.Left(), 92);
    EXPECT_EQ(inWindow.Top(), 146);

    // The completion puts the layer on the end rectangle.
    auto ending = KLAnimator::create(nullptr, QString(), 1, QVariant(), rectValue(183, 40, 65, 65));
    ending->endValue = rectValue(183, 40, 65, 65);
    inWindow.animationCompleted(QString(), *ending);
    expectRect(inWindow.frame(), NSMakeRect(183, 219, 65, 65));
}

TEST_F(ZLayerViewTest, AValueThatIsNoRectangleIsAnErrorAfterTheOpacity)
{
    layer.animationUpdate(QString(), 0.5, rectValue(10, 10, 20, 20), rectValue(10, 10, 20, 20), *animator);
    const QRect placed = layer.geometry();
    layer.setAlphaValue(0.5);

    for (const QVariant& wrong : {QVariant(42), QVariant(), QVariant::fromValue(Foundation::NSMakeSize(1, 2))}) {
        SCOPED_TRACE(wrong.typeName() ? wrong.typeName() : "invalid");
        EXPECT_THROW(layer.animationUpdate(QString(), 0.1, wrong, rectValue(0, 0, 5, 5), *animator),
                     Foundation::TypeMismatchException);
        EXPECT_THROW(layer.animationUpdate(QString(), 0.1, rectValue(0, 0, 5, 5), wrong, *animator),
                     Foundation::TypeMismatchException);
        EXPECT_DOUBLE_EQ(layer.alphaValue(), 0.5);  // step 1 ran: 0.1 / 0.2
        EXPECT_DOUBLE_EQ(layer.overlay, 0.2);        // from the good step
        EXPECT_EQ(layer.geometry(), placed);
    }
}

// The first layer to open loads "Z_50" from the bundle for every layer; a later one
// keeps the image and the source rectangle it finds, and every layer opens invisible.
TEST_F(ZLayerViewTest, TheFirstLayerToOpenLoadsTheSharedImage)
{
    ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
    layer.Open();
    ASSERT_TRUE(welcome_zLayerView::zIcon());
    EXPECT_NE(welcome_zLayerView::zIcon()->Handle(), nullptr);
    const Foundation::NSSize size = welcome_zLayerView::zIcon()->imageSize();
    EXPECT_GT(size.width, 0);
    expectRect(welcome_zLayerView::sourceRect(), NSMakeRect(0, 0, size.width, size.height));
    EXPECT_DOUBLE_EQ(layer.alphaValue(), 0.0);

    const auto loaded = welcome_zLayerView::zIcon();
    welcome_zLayerView::setSourceRect(NSMakeRect(0, 0, 3, 3));
    welcome_zLayerView second(&parent, 1);
    second.Open();
    EXPECT_EQ(welcome_zLayerView::zIcon(), loaded);
    expectRect(welcome_zLayerView::sourceRect(), NSMakeRect(0, 0, 3, 3));
    EXPECT_EQ(second.Index(), 1);
}

TEST_F(ZLayerViewTest, AMissingImageDrawsNothingButTheLayerStillMoves)
{
    ns::Bundle::setMainBundleRoot(QStringLiteral("/nonexistent"));
    layer.Open();
    ASSERT_TRUE(welcome_zLayerView::zIcon());
    EXPECT_EQ(welcome_zLayerView::zIcon()->Handle(), nullptr);
    expectRect(welcome_zLayerView::sourceRect(), NSRect());

    layer.animationUpdate(QString(), 0.5, rectValue(0, 0, 20, 20), rectValue(0, 0, 20, 20), *animator);
    EXPECT_EQ(layer.geometry(), QRect(0, 0, 20, 20));
    EXPECT_DOUBLE_EQ(layer.alphaValue(), 1.0);
    const QImage image = rendered();
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);
    expectRect(layer.destRect, NSMakeRect(0, 0, 20, 20));
}

// The plain pass is opaque whatever the opacity; the opacity fades the whole layer and
// the colour-dodge pass brightens the image itself (not the background).
TEST_F(ZLayerViewTest, PaintsThroughItsOpacityAndBrightensWithTheOverlay)
{
    welcome_zLayerView::setZIcon(solidIcon(QColor(100, 60, 20)));
    welcome_zLayerView::setSourceRect(NSMakeRect(0, 0, 10, 10));
    layer.QWidget::setGeometry(0, 0, 20, 20);

    struct Case {
        double alpha;
        double overlay;
        int alphaAt;   // of the painted pixel
        bool brighter;  // than the image's own red
    };
    const Case cases[] = {
        {1.0, -0.3, 255, false},
        {1.0, 0.0, 255, false},
        {0.5, -0.3, 128, false},
        {0.0, 0.7, 0, false},
        {1.0, 0.7, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << " " << c.overlay);
        layer.setAlphaValue(c.alpha);
        layer.overlay = c.overlay;
        const QColor pixel = rendered().pixelColor(10, 10);
        EXPECT_NEAR(pixel.alpha(), c.alphaAt, 1);
        if (c.alphaAt == 255)
            EXPECT_EQ(pixel.red() > 100, c.brighter) << pixel.red();
    }
    expectRect(layer.destRect, NSMakeRect(0, 0, 20, 20));
}
