/*
 * Checks how initWithArguments sets the kit's globals from the system version the fixture fakes
 * and from the stored defaults, and that logging leaves text as written. runOn switches the
 * reported version. The flag tests call initWithArguments after each switch before reading the
 * flags, while operatingSystemIsAtLeastVersion is read with no such call.
 */
#include "KitFixture.h"
#include "bridge/LogCapture.h"

#include <QDateTime>

using KitSystem = KitFixture;

TEST_F(KitSystem, VersionFlagsFollowTheRunningSystem)
{
    struct Case {
        const char* version;
        bool mojave, bigSur, ventura;
    };
    // The Mojave flag is false for 10.13.6 and true from 10.15.7. Both 10.16 and 11.0.1 count as
    // Big Sur, and Ventura starts at 13.
    const Case cases[] = {
        {"10.13.6", false, false, false},
        {"10.15.7", true, false, false},
        {"10.16", true, true, false},
        {"11.0.1", true, true, false},
        {"12.7.1", true, true, false},
        {"13.0", true, true, true},
        {"14.5", true, true, true},
    };
    // Before any initWithArguments call all three flags are false.
    EXPECT_FALSE(KIV::operatingSystemisAtLeastMojave || KIV::operatingSystemisAtLeastBigSur || KIV::operatingSystemisAtLeastVentura);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        runOn(c.version);
        KIV::initWithArguments({});
        EXPECT_EQ(KIV::operatingSystemisAtLeastMojave, c.mojave);
        EXPECT_EQ(KIV::operatingSystemisAtLeastBigSur, c.bigSur);
        EXPECT_EQ(KIV::operatingSystemisAtLeastVentura, c.ventura);
        EXPECT_EQ(ns::systemVersionFlags().atLeastMojave, c.mojave);
    }
}

TEST_F(KitSystem, AtLeastVersionAsksTheSystemEveryTime)
{
    struct Case {
        const char* version;
        bool atLeast12;
    };
    for (const Case& c : {Case{"12.0.0", true}, Case{"11.7.10", false}, Case{"13.1", true}}) {
        SCOPED_TRACE(c.version);
        runOn(c.version);
        EXPECT_EQ(KIV::operatingSystemIsAtLeastVersion(12, 0, 0), c.atLeast12);
    }
    // Each part counts modulo 100 as two digits. So 13, 5, 0 gives 130500, and 2013, 105, 7 is
    // read as 13, 5, 7.
    EXPECT_EQ(KIV::systemVersionNumber(13, 5, 0), 130500);
    EXPECT_EQ(KIV::systemVersionNumber(2013, 105, 7), 130507);
}

TEST_F(KitSystem, LogWritesTheTextUnchanged)
{
    LogCapture log;
    // Format specifiers and percent signs must reach the log as written, never expanded.
    const QString text = QStringLiteral("sessionTracker.stopTracking 100% done %s %d %@ %%n");
    KIV::log(text);
    EXPECT_EQ(log.lines(), QStringList{text});
}

TEST_F(KitSystem, SetUpAppliesThePairsAndLogsTheLaunchLine)
{
    store().setInteger(7, QStringLiteral("count"));
    store().setString(QStringLiteral("old"), QStringLiteral("gone"));
    LogCapture log;
    // Expected outcomes: an empty QVariant removes the stored "gone", the existing "count" keeps 7
    // rather than 3, and the date-time pair is not stored at all.
    KIV::initWithArguments({
        {QStringLiteral("NSApplicationCrashOnExceptions"), true},
        {QStringLiteral("name"), QStringLiteral("Nocturo")},
        {QStringLiteral("gone"), QVariant()},
        {QStringLiteral("count"), 3},
        {QStringLiteral("when"), QDateTime::currentDateTimeUtc()},
    });
    EXPECT_TRUE(fw::UserDefaults().boolForKey(QStringLiteral("NSApplicationCrashOnExceptions")));
    EXPECT_EQ(store().stringForKey(QStringLiteral("name")), QStringLiteral("Nocturo"));
    EXPECT_FALSE(store().objectForKey(QStringLiteral("gone")).isValid());
    EXPECT_EQ(store().integerForKey(QStringLiteral("count")), 7);
    EXPECT_FALSE(store().objectForKey(QStringLiteral("when")).isValid());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("- launched version: 1.5.0 (130)")));
    EXPECT_TRUE(AppKit::NSApplicationSharedApplication);
    EXPECT_EQ(Foundation::NSNumberClass, ns::Class::named(u"NSNumber"));
}

TEST_F(KitSystem, SetUpReadsTheDrawingPreferencesAndAppearanceSelector)
{
    // On the fixture's default system both drawing flags are off, and the appearance is read
    // through "effectiveAppearance".
    KIV::initWithArguments({});
    EXPECT_FALSE(KIV::pinstripesShouldDraw);
    EXPECT_FALSE(KIV::windowBackgroundUseTexture);
    EXPECT_EQ(KIV::appearanceFunctionSelector, QStringLiteral("effectiveAppearance"));

    store().setBool(true, QStringLiteral("drawPinStrips"));
    store().setBool(true, QStringLiteral("kiv.windowBackground.useTexture"));
    // With both preferences set and 10.13.6 as the system, the flags turn on, the older
    // "appearance" selector is chosen and separators use the grid colour.
    runOn("10.13.6");
    KIV::initWithArguments({});
    EXPECT_TRUE(KIV::pinstripesShouldDraw);
    EXPECT_TRUE(KIV::windowBackgroundUseTexture);
    EXPECT_EQ(KIV::appearanceFunctionSelector, QStringLiteral("appearance"));
    EXPECT_EQ(AppKit::NSColor_seperatorColorToUse->catalogName(), QStringLiteral("gridColor"));
}

// Plain TEST without the fixture: it expects the values the globals start with.
TEST(KitSettings, ValuesAtLoad)
{
    EXPECT_EQ(KIV::menuitemIconSize, 16);
    EXPECT_EQ(KIV::mAppSupportsTabbing, 0);
    EXPECT_FALSE(KIV::useDetailedLogging);
    EXPECT_TRUE(KIV::appearanceFunctionSelector.isEmpty());
}
