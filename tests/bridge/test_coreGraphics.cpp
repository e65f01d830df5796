/*
 * Checks the CoreGraphics bridge. Bitmap contexts take their bytes per row and bitmap info from
 * the colour space, the bits per component and the alpha flag. A context that cannot be made
 * throws NilObjectException with a description of the request. Packed colours convert to QColor,
 * and class handles are looked up once and then reused.
 */
#include "bridge/CoreGraphics.h"

#include <gtest/gtest.h>

namespace {

TEST(CoreGraphics, BitmapContextLayouts)
{
    struct Case {
        std::shared_ptr<CoreGraphics::ColorSpace> space;
        int64_t bits;
        bool alpha;
        uint64_t bytesPerRow;
        int64_t bitmapInfo;
    };
    // Bytes per row for width 100: RGB at 8 bits takes 4 bytes a pixel, giving 400 with or without
    // alpha; gray at 8 bits gives 100 either way; RGB at 32 bits takes 16 bytes a pixel, giving
    // 1600.
    const Case cases[] = {
        {CoreGraphics::ColorSpace::deviceRGB(), 8, true, 400, 1},
        {CoreGraphics::ColorSpace::deviceRGB(), 8, false, 400, 5},
        {CoreGraphics::ColorSpace::deviceGray(), 8, false, 100, 0},
        {CoreGraphics::ColorSpace::deviceGray(), 8, true, 100, 7},
        {CoreGraphics::ColorSpace::deviceRGB(), 32, true, 1600, 257},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.space->debugDescription().toStdString() << " " << c.bits << " " << c.alpha);
        const auto context = CoreGraphics::CGBitmapContextMake(100, 50, c.space.get(), c.bits, c.alpha);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->bytesPerRow, c.bytesPerRow);
        EXPECT_EQ(context->bitmapInfo, c.bitmapInfo);
        EXPECT_EQ(context->image.size(), QSize(100, 50));
    }
}

TEST(CoreGraphics, ContextThatCannotBeMadeIsRaised)
{
    try {
        // A null colour space cannot make a context, and the message reports bpr:0 and cs:nil; a
        // CMYK space without alpha is refused as well.
        CoreGraphics::CGBitmapContextMake(100, 50, nullptr, 8, true);
        FAIL() << "no exception";
    } catch (const CoreGraphics::NilObjectException& e) {
        EXPECT_STREQ(e.what(), "Failed to create CGBitmapContext {w:100 h:50 d:8 bpr:0 cs:nil ac:0");
    }
    const auto cmyk = CoreGraphics::ColorSpace::deviceCMYK();
    EXPECT_THROW(CoreGraphics::CGBitmapContextMake(10, 10, cmyk.get(), 8, false), CoreGraphics::NilObjectException);
}

TEST(CoreGraphics, ColoursFromFrameworkColours)
{
    const QColor orange = CoreGraphics::CGColorCreate(0x00FF8000);
    EXPECT_FLOAT_EQ(orange.redF(), 1.0f);
    EXPECT_FLOAT_EQ(orange.greenF(), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(orange.blueF(), 0.0f);
    EXPECT_FLOAT_EQ(orange.alphaF(), 1.0f);
    // A top byte of 0x00 gives alpha 1 and 0xFF gives alpha 0, so the top byte runs opposite to
    // opacity.
    EXPECT_FLOAT_EQ(CoreGraphics::CGColorCreate(0xFFFF8000).alphaF(), 0.0f);
}

TEST(CoreGraphics, ClassHandlesAreLookedUpOnce)
{
    const long before = ns::Class::lookupCount();
    const ns::Class* first = CoreImage::CIFilterClass();
    const ns::Class* second = CoreImage::CIFilterClass();
    EXPECT_EQ(first, second);
    // The lookup count may rise by at most one over the two calls, so the second call must reuse
    // the first handle.
    EXPECT_LE(ns::Class::lookupCount() - before, 1);
}

}
