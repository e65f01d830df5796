/*
 * Exercises the AppKit bridge's image helpers on Qt images wrapped as ns::Image. They cover
 * scaling and padding into a target size, tinting, cloning, lookups by name or path under the main
 * bundle's resources, and classic icons. They also cover a few constants, appearance and
 * font-weight lookups, colours and the animation grouping counter. The helper filled makes a solid
 * image with a chosen template mark, and several checks test whether that mark survives an
 * operation or is dropped. Tests that change global state, such as the bundle root, the system
 * version flags or the standard user defaults, restore it before they end.
 */
#include "bridge/AppKitFunctions.h"
#include "bridge/AppKitImages.h"
#include "bridge/NSImage.h"

#include "bridge/Foundation.h"
#include "bridge/SystemVersion.h"
#include "bridge/nsUserDefaults.h"
#include "fw/UserDefaults.h"
#include "bridge/nsSystem.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Builds a premultiplied ARGB image of a single colour, sets its template mark and wraps it; the
// images saved to disk below are made here too.
ns::Ref<ns::Image> filled(int width, int height, QColor color, bool isTemplate = false)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    AppKit::setTemplateImage(image, isTemplate);
    return ns::make<ns::Image>(image);
}

TEST(AppKitImages, ScaleAndPadKeepsTheAspectAndCentres)
{
    struct Case {
        int sw, sh;
        double w, h;
        QRect drawn;
    };
    // Worked cases: 32x16 into 16x16 scales by 0.5 to 16x8 and is centred with (16-8)/2 = 4 rows
    // above, giving (0,4,16,8). A target size of zero falls back to 16 in that dimension, as the
    // size check expects. 10x40 into 20x20 scales to 5x20 with a left offset of (20-5)/2 = 7.5,
    // which the expected rect places at 8.
    const Case cases[] = {
        {32, 16, 16, 16, QRect(0, 4, 16, 8)},
        {8, 8, 16, 16, QRect(0, 0, 16, 16)},
        {8, 8, 0, 0, QRect(0, 0, 16, 16)},
        {10, 40, 20, 20, QRect(8, 0, 5, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h);
        const auto source = filled(c.sw, c.sh, Qt::red, true);
        const auto result = AppKit::NSImage_scaleAndPadToSize(source.get(), c.w, c.h);
        ASSERT_TRUE(result);
        const QImage& image = result->image();
        EXPECT_EQ(image.size(), QSize(c.w ? int(c.w) : 16, c.h ? int(c.h) : 16));
        EXPECT_TRUE(AppKit::isTemplateImage(image));
        // The centre of the drawn rect must have the source colour, and a pixel two steps outside
        // it on a padded side must be fully transparent.
        const QPoint inside = c.drawn.center();
        EXPECT_EQ(image.pixelColor(inside), QColor(Qt::red));
        if (c.drawn.top() > 0)
            EXPECT_EQ(image.pixelColor(inside.x(), c.drawn.top() - 2).alpha(), 0);
        if (c.drawn.left() > 0)
            EXPECT_EQ(image.pixelColor(c.drawn.left() - 2, inside.y()).alpha(), 0);
    }
    // A null image and an empty image both give no result.
    EXPECT_FALSE(AppKit::NSImage_scaleAndPadToSize(nullptr, 16, 16));
    const auto empty = ns::make<ns::Image>(QImage());
    EXPECT_FALSE(AppKit::NSImage_scaleAndPadToSize(empty.get(), 16, 16));
}

TEST(AppKitImages, ColorizeAndClone)
{
    // Pixel (1,1) is opaque blue, pixel (2,2) is half-transparent blue and the rest is
    // transparent, so tinting must keep each pixel's alpha while replacing its colour.
    QImage source(4, 4, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    source.setPixelColor(1, 1, QColor(0, 0, 255, 255));
    source.setPixelColor(2, 2, QColor(0, 0, 255, 128));
    AppKit::setTemplateImage(source, true);
    const auto image = ns::make<ns::Image>(source);
    const auto green = ns::Color::fromQColor(QColor(0, 255, 0));

    const auto tinted = AppKit::NSImage_colorize(image.get(), green.get());
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->image().pixelColor(1, 1), QColor(0, 255, 0));
    EXPECT_NEAR(tinted->image().pixelColor(2, 2).alpha(), 128, 1);
    EXPECT_NEAR(tinted->image().pixelColor(2, 2).green(), 255, 2);
    EXPECT_EQ(tinted->image().pixelColor(0, 0).alpha(), 0);
    // The tinted image loses the template mark, while the clone below keeps it.
    EXPECT_FALSE(AppKit::isTemplateImage(tinted->image()));

    const auto copy = AppKit::NSImage_clone(image.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->image().size(), QSize(4, 4));
    EXPECT_TRUE(AppKit::isTemplateImage(copy->image()));
}

TEST(AppKitImages, LookupsByNameAndPath)
{
    testsupport::TempHome home;
    const QString root = home.path() + QStringLiteral("/tree");
    QDir().mkpath(root + QStringLiteral("/share/nocturo/icons"));
    // Points the main bundle at the temporary tree; the resource folder is taken from the bundle
    // rather than assumed from the root.
    ns::Bundle::setMainBundleRoot(root);
    const QString resources = ns::Bundle::mainBundle()->resourcePath();
    QDir().mkpath(resources + QStringLiteral("/icons"));
    filled(20, 10, Qt::blue)->image().save(resources + QStringLiteral("/icons/a.png"));
    filled(12, 12, Qt::green)->image().save(resources + QStringLiteral("/powerplugTemplate.png"));

    // Empty names, blank names and unknown names all give no image.
    EXPECT_FALSE(AppKit::NSImage_withName(QString()));
    EXPECT_FALSE(AppKit::NSImage_withName(QStringLiteral("   ")));
    EXPECT_FALSE(AppKit::NSImage_withName(QStringLiteral("noSuchImageAnywhere")));

    const auto relative = AppKit::NSImage_withName(QStringLiteral("icons/a.png"));
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->image().size(), QSize(20, 10));
    const auto absolute = AppKit::NSImage_withName(resources + QStringLiteral("/icons/a.png"));
    ASSERT_TRUE(absolute);
    EXPECT_FALSE(AppKit::NSImage_withName(QStringLiteral("icons/missing.png")));

    // Found without its .png suffix, and it comes back marked as a template even though it was
    // saved without the mark.
    const auto plug = AppKit::NSImage_withName(QStringLiteral("powerplugTemplate"));
    ASSERT_TRUE(plug);
    EXPECT_TRUE(AppKit::isTemplateImage(plug->image()));

    // The wrapper class.
    const auto wrapped = NSImage::withName(QStringLiteral("icons/a.png"));
    EXPECT_EQ(wrapped->width(), 20);
    EXPECT_EQ(wrapped->height(), 10);
    EXPECT_EQ(wrapped->imageSize().width, 20);
    const auto nothing = NSImage::withName(QStringLiteral("noSuchImageAnywhere"));
    // The wrapper's withName still returns an object for an unknown name, but an empty one with
    // width 0 and no underlying handle, whereas withPath returns null for a missing file.
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->width(), 0);
    EXPECT_EQ(nothing->operator_convert(), nullptr);
    EXPECT_EQ(NSImage::withPath(resources + QStringLiteral("/nope.png")), nullptr);
    const auto fromPath = NSImage::withPath(resources + QStringLiteral("/icons/a.png"));
    ASSERT_TRUE(fromPath);
    // A wrapper made from a path holds the only reference to its image handle.
    EXPECT_EQ(fromPath->Handle()->retainCount(), 1);
    ns::Bundle::setMainBundleRoot(QString());
}

TEST(AppKitImages, ClassicIconsWithOrWithoutQuotes)
{
    // The classic icon code is accepted with or without single quotes and gives the same image
    // either way.
    const auto plain = AppKit::NSImage_withClassicIcon(QStringLiteral("APPL"));
    const auto quoted = AppKit::NSImage_withClassicIcon(QStringLiteral("'APPL'"));
    ASSERT_TRUE(plain);
    ASSERT_TRUE(quoted);
    EXPECT_EQ(plain->image(), quoted->image());
}

TEST(AppKitFunctions, ValuesAndCounters)
{
    EXPECT_EQ(AppKit::NSTextAlignment_center(), 2);
    EXPECT_EQ(AppKit::NSTextAlignment_right(), 1);
    for (const char* dark : {"NSAppearanceNameDarkAqua", "NSAppearanceNameVibrantDark"})
        EXPECT_TRUE(AppKit::NSAppearance_isDark(QLatin1String(dark)));
    EXPECT_FALSE(AppKit::NSAppearance_isDark(QStringLiteral("NSAppearanceNameAqua")));
    EXPECT_DOUBLE_EQ(AppKit::NSFont_weight(QStringLiteral("NSFontWeightMedium")), 0.23);
    EXPECT_DOUBLE_EQ(AppKit::NSFont_weight(QStringLiteral("NSFontWeightNoSuch")), 0);

    // The dark destructive colour is read with the flag set, and the flags are reset before the
    // next check.
    ns::systemVersionFlags().atLeastBigSur = true;
    double r, g, b, a;
    AppKit::NSColor_destructiveLabelDarkVariant()->getRGBA(&r, &g, &b, &a);
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_NEAR(g, 140.0 / 255.0, 1e-6);
    EXPECT_NEAR(b, 129.0 / 255.0, 1e-6);
    ns::systemVersionFlags() = {};
    EXPECT_EQ(AppKit::NSColor_alternatingContentBackgroundColors()->count(), 2);

    // Trace of the counter: it goes 0, then 1 and 2 after the begins, 1 after the end, 0 after
    // endAllGrouping, -1 after an end with no open group, and 0 again after endAllGrouping.
    AppKit::NSAnimationContext_isWithinGroup = 0;
    AppKit::NSAnimationContext_beginGrouping();
    AppKit::NSAnimationContext_beginGrouping();
    AppKit::NSAnimationContext_endGrouping();
    EXPECT_EQ(AppKit::NSAnimationContext_isWithinGroup, 1);
    AppKit::NSAnimationContext_endAllGrouping();
    EXPECT_EQ(AppKit::NSAnimationContext_isWithinGroup, 0);
    AppKit::NSAnimationContext_endGrouping();
    EXPECT_EQ(AppKit::NSAnimationContext_isWithinGroup, -1);
    AppKit::NSAnimationContext_endAllGrouping();
    EXPECT_EQ(AppKit::NSAnimationContext_isWithinGroup, 0);
}

TEST(AppKitFunctions, QuitAlwaysKeepsWindowsDefault)
{
    testsupport::TempHome home;
    fw::UserDefaults store;
    const auto defaults = ns::make<ns::UserDefaults>(store);
    // Swaps in a store-backed defaults object as the standard one and puts the old pointer back at
    // the end; with nothing set, NSQuitAlwaysKeepsWindows reads as true.
    ns::UserDefaults* const saved = Foundation::NSUserDefaults_standard;
    Foundation::NSUserDefaults_standard = defaults.get();
    EXPECT_TRUE(AppKit::NSQuitAlwaysKeepsWindows());
    defaults->setBool(false, QStringLiteral("NSQuitAlwaysKeepsWindows"));
    EXPECT_FALSE(AppKit::NSQuitAlwaysKeepsWindows());
    EXPECT_FALSE(AppKit::NSCloseAlwaysConfirmsChanges());
    Foundation::NSUserDefaults_standard = saved;
}

}
