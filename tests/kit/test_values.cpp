/*
 * Checks the kit's display text for values of many types, its lookup of framework constants by
 * name, and colour conversion from the kit's colour objects.
 */
#include "KitFixture.h"
#include "bridge/LogCapture.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

TEST(KitValues, DisplayTextsOfValues)
{
    struct Case {
        QVariant value;
        const char* text;
    };
    // Sizes and points print as "{w x h}" and rects as "{{x x y} {w x h}}", whether they come from
    // Qt or Foundation types. Booleans print YES or NO, an empty QVariant gives "", and a colour
    // prints as hex after "&h".
    const Case cases[] = {
        {QSizeF(640, 480), "{640 x 480}"},
        {QPointF(10, 20.5), "{10 x 20.5}"},
        {QRectF(0, 0, 10, 20), "{{0 x 0} {10 x 20}}"},
        {Foundation::toVariant(Foundation::NSMakeRect(0, 0, 640, 480)), "{{0 x 0} {640 x 480}}"},
        {Foundation::toVariant(Foundation::NSMakeSize(1.25, 2)), "{1.25 x 2}"},
        {true, "YES"},
        {false, "NO"},
        {5, "5"},
        {0.1, "0.1"},
        {QStringLiteral("text"), "text"},
        {QVariant(), ""},
        {QColor(255, 0, 0), "&h00FF0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KIV::stringValue(c.value), QString::fromUtf8(c.text));
    }
}

TEST(KitValues, FrameworkConstantsByName)
{
    EXPECT_DOUBLE_EQ(KIV::CGFloatConstant(QStringLiteral("NSFontWeightBold")), 0.4);
    EXPECT_TRUE(KIV::constantPointer(QStringLiteral("NSFontWeightMedium"), QStringLiteral("AppKit")));

    LogCapture log;
    // An unknown name yields 0 and one log line quoting that name. An unloadable bundle yields a
    // null pointer and its own log line.
    EXPECT_EQ(KIV::CGFloatConstant(QStringLiteral("NSNoSuchConstant")), 0);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("KIV.CGFloatConstant unable to get the constant value for \"NSNoSuchConstant\".")});
    EXPECT_FALSE(KIV::constantPointer(QStringLiteral("NSFontWeightBold"), QStringLiteral("NoSuchKit")));
    EXPECT_EQ(log.lines().last(), QStringLiteral("KIV.constantPointer unable to get the constant value as we couldn't load the bundle."));
}

TEST(KitValues, ColoursConvertThroughTheKit)
{
    testsupport::TempHome home;
    AppKit::init();
    Foundation::init();
    EXPECT_EQ(KIV::HostValue(ns::Color::withRGBA(0, 0, 1, 1).get()).value<QColor>(), QColor(0, 0, 255));
    // Channels are truncated, not rounded: 0.999 × 255 = 254.745 becomes 254.
    EXPECT_EQ(KIV::hostColorFromNSColor(ns::Color::withRGBA(0.999, 0, 0, 1).get()), QColor(254, 0, 0));
}
