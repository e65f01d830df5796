/*
 * Tests powerSourceReadings against two fakes: one hands back a power-source list exactly as a
 * test stores it, and one answers registry queries only for the smart-battery class. The fixture's
 * read() builds a new reader over both fakes on each call and collects the four out-values into a
 * stats whose defaults show which values the reader left untouched. The tests cover the charge,
 * state and optimized-charging values from the power-source description, battery health from the
 * registry's capacities, the milliampere-hour map and the charge percent. They also check the log
 * lines written for missing or unusable values. The last test runs the no-argument reader against
 * a FakeMac instead of the fakes.
 */
#include "trackingTestSupport.h"
#include "platform/FakeMac.h"
#include "tracking/powerSourceReadings.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using trackingtest::LogLines;

// copyPowerSources returns `sources` unchanged, so both nullopt and an empty list can be produced;
// providingPowerSourceType is fixed, which makes "AC Power" the only possible result when no
// description is read.
class fakePowerSources : public platform::PowerSources {
public:
    std::optional<QVariantList> sources;
    std::optional<QVariantList> copyPowerSources() const override { return sources; }
    QString providingPowerSourceType() const override { return QStringLiteral("AC Power"); }
};

// A test that leaves `battery` unset models a Mac with no smart battery, because every query then
// yields nullopt.
class fakeRegistry : public platform::Registry {
public:
    std::optional<QVariantMap> battery;
    std::optional<QVariantMap> copyProperties(const QString& serviceClass) const override
    {
        // Any service class other than the smart-battery one yields nullopt even when `battery` is
        // set.
        return serviceClass == QLatin1String("AppleSmartBattery") ? battery : std::nullopt;
    }
};

// The defaults are sentinels: a result of "unset" or 0 after a read shows the reader never wrote
// that out-parameter.
struct stats {
    QString powerSource = "unset";
    double charge = 0;
    qint64 optimized = 0;
    qint64 health = 0;
};

class Readings : public ::testing::Test {
protected:
    // A new reader is built for each call, so nothing is carried between reads, and it sees
    // whatever the fakes hold at that moment.
    stats read() const
    {
        stats s;
        powerSourceReadings(sources, registry).currentPowerSourceAndBatteryStats(s.powerSource, s.charge, s.optimized,
                                                                                 s.health);
        return s;
    }

    fakePowerSources sources;
    fakeRegistry registry;
};

TEST_F(Readings, AMacWithoutPowerSourcesIsOnThePowerAdapter)
{
    // The two inputs are "no list at all" (nullopt) and "an empty list"; both must read as a Mac
    // running on its power adapter.
    for (const std::optional<QVariantList>& list : {std::optional<QVariantList>(), std::optional(QVariantList())}) {
        sources.sources = list;
        // LogLines is created inside the loop, so the emptiness check covers only this input's
        // reads.
        LogLines log;
        const stats s = read();
        EXPECT_EQ(s.powerSource, "AC Power");
        EXPECT_EQ(s.charge, 0);
        EXPECT_EQ(s.optimized, 0);
        EXPECT_EQ(s.health, 0);

        // currentBatterymAh must return false and leave a pre-filled map exactly as it was, so the
        // caller's own keys survive a Mac without a battery.
        QVariantMap info{{"kept", 1}};
        EXPECT_FALSE(powerSourceReadings(sources, registry).currentBatterymAh(info));
        EXPECT_EQ(info, QVariantMap({{"kept", 1}}));
        // No real charge reading can be -1000, so finding it unchanged proves that nothing was
        // written.
        double percent = -1000;
        powerSourceReadings(sources, registry).currentBatteryChargeAsPercent(percent);
        EXPECT_EQ(percent, -1000);
        EXPECT_TRUE(log.lines().isEmpty());
    }
}

TEST_F(Readings, PowerSourceDescriptionGivesChargeStateAndOptimizedCharging)
{
    // The single description supplies all three values that read() checks; health stays at the
    // stats default because the registry has no battery.
    sources.sources = QVariantList{QVariantMap{{"Current Capacity", 83},
                                               {"Power Source State", "Battery Power"},
                                               {"Optimized Battery Charging Engaged", 1}}};
    const stats s = read();
    EXPECT_EQ(s.powerSource, "Battery Power");
    EXPECT_EQ(s.charge, 83);
    EXPECT_EQ(s.optimized, 1);
    EXPECT_EQ(s.health, 0);  // no smart battery in the registry
}

TEST_F(Readings, BatteryHealthIsTheTruncatedShareOfTheDesignCapacity)
{
    struct Case {
        QVariantMap battery;
        qint64 health;
    };
    // Health is the maximum capacity's share of the design capacity, truncated: 4500 of 5000 is
    // 90, and 4999 of 5000 is 99.98, which becomes 99. The raw maximum key wins over MaxCapacity
    // when both are present (4500 is used, not 100), and MaxCapacity is used only without it (4000
    // of 5000 is 80).
    const Case cases[] = {
        {{{"AppleRawMaxCapacity", 4500}, {"DesignCapacity", 5000}}, 90},
        {{{"AppleRawMaxCapacity", 4999}, {"DesignCapacity", 5000}}, 99},
        // 0.57 × 100 falls just below 57 in double precision.
        {{{"AppleRawMaxCapacity", 5700}, {"DesignCapacity", 10000}}, 56},
        {{{"MaxCapacity", 4000}, {"DesignCapacity", 5000}}, 80},
        {{{"AppleRawMaxCapacity", 4500}, {"MaxCapacity", 100}, {"DesignCapacity", 5000}}, 90},
        // Without both capacities, or with no design capacity, the caller's value stands.
        {{{"AppleRawMaxCapacity", 4500}}, -1},
        {{{"AppleRawMaxCapacity", 4500}, {"DesignCapacity", 0}}, -1},
    };
    // The description stays fixed, so the registry's battery is the only input that changes
    // between cases.
    sources.sources = QVariantList{QVariantMap{{"Current Capacity", 50}, {"Power Source State", "AC Power"},
                                               {"Optimized Battery Charging Engaged", 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        registry.battery = c.battery;
        QString source;
        double charge = 0;
        qint64 optimized = 0;
        // Health starts at -1, so the two cases that expect -1 prove the reader left the caller's
        // value alone.
        qint64 health = -1;
        powerSourceReadings(sources, registry).currentPowerSourceAndBatteryStats(source, charge, optimized, health);
        EXPECT_EQ(health, c.health);
    }
}

TEST_F(Readings, MissingAndUnusableValuesAreLoggedAndLeaveTheCallersValue)
{
    struct Case {
        const char* name;
        QVariantMap description;
        stats expected;
        QStringList log;
    };
    // Every logged line begins with this method-qualified prefix and a trailing space, followed by
    // the detail.
    const QString op = "sessionTracker.currentPowerSourceAndBatteryStats ";
    // A list is reduced to its first element (77 from {77, 5}) without logging. A missing key logs
    // "No result" for the two read results and "No value" for the optimized-charging flag. A value
    // of the wrong kind logs the value itself in its printed form. In every logged case the stats
    // keep their defaults.
    const Case cases[] = {
        {"array of numbers",
         {{"Current Capacity", QVariantList{77, 5}}, {"Power Source State", QVariantList{"AC Power"}},
          {"Optimized Battery Charging Engaged", QVariantList{1}}},
         {"AC Power", 77, 1, 0},
         {}},
        {"nothing there", {}, {"unset", 0, 0, 0},
         {op + "No result for \"Current Capacity\"", op + "No result for \"Power Source State\"",
          op + "No value for \"Optimized Battery Charging Engaged\""}},
        {"wrong kinds",
         {{"Current Capacity", QVariantList{}}, {"Power Source State", 1},
          {"Optimized Battery Charging Engaged", QVariantMap{{"a", 1}}}},
         {"unset", 0, 0, 0},
         {op + "Battery Charge: ()", op + "powerSource: 1", op + "optimizedBatteryCharging: {a = 1;}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's map becomes the only entry in the power-source list.
        sources.sources = QVariantList{c.description};
        LogLines log;
        const stats s = read();
        EXPECT_EQ(s.powerSource, c.expected.powerSource);
        EXPECT_EQ(s.charge, c.expected.charge);
        EXPECT_EQ(s.optimized, c.expected.optimized);
        EXPECT_EQ(log.lines(), c.log);
    }
}

TEST_F(Readings, BatteryChargeInMilliampereHours)
{
    struct Case {
        const char* name;
        QVariantMap battery;
        QVariantMap expected;
    };
    // The raw current and maximum keys win over CurrentCapacity and MaxCapacity and are renamed to
    // "charge" and "capacity". BatteryInvalidWakeSeconds is copied under its own name. With none
    // of these keys the call still returns true but adds nothing, unlike the false returned when
    // there is no battery at all.
    const Case cases[] = {
        {"raw keys and invalid-wake seconds",
         {{"AppleRawCurrentCapacity", 4100}, {"CurrentCapacity", 80}, {"AppleRawMaxCapacity", 4500},
          {"MaxCapacity", 100}, {"BatteryInvalidWakeSeconds", 30}},
         {{"charge", 4100}, {"capacity", 4500}, {"BatteryInvalidWakeSeconds", 30}}},
        {"fallback keys", {{"CurrentCapacity", 3900}, {"MaxCapacity", 4400}}, {{"charge", 3900}, {"capacity", 4400}}},
        {"nothing known", {{"DesignCapacity", 5000}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.battery = c.battery;
        // The map starts empty in each case, so the expected maps must match exactly, with no
        // leftover keys.
        QVariantMap info;
        EXPECT_TRUE(powerSourceReadings(sources, registry).currentBatterymAh(info));
        EXPECT_EQ(info, c.expected);
    }
}

TEST_F(Readings, ChargeAsPercentKeepsThePresetWhenItCannotBeRead)
{
    struct Case {
        QVariant capacity;
        double percent;
        QStringList log;
    };
    const QString op = "sessionTracker.currentBatteryChargeAsPercent ";
    // 64.9 gives 64, so the fraction is dropped, not rounded; a list gives its first element; a
    // missing key or a string logs a line and keeps the preset -1000.
    const Case cases[] = {
        {64, 64, {}},
        {64.9, 64, {}},
        {QVariantList{71}, 71, {}},
        {QVariant(), -1000, {op + "No result for \"Current Capacity\""}},
        {"full", -1000, {op + "Battery Charge: full"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity.toString().toStdString());
        QVariantMap description;
        // An invalid capacity means the key is left out of the description entirely, not stored as
        // an empty value.
        if (c.capacity.isValid())
            description.insert("Current Capacity", c.capacity);
        sources.sources = QVariantList{description};
        LogLines log;
        double percent = -1000;
        powerSourceReadings(sources, registry).currentBatteryChargeAsPercent(percent);
        EXPECT_EQ(percent, c.percent);
        EXPECT_EQ(log.lines(), c.log);
    }
}

// The no-argument reader reads the platform services, which the FakeMac supplies here; the 73 set
// on the fake must come back as the charge, and a positive health and mAh show the fake reports a
// battery with capacities.
TEST(powerSourceReadings, ReadTheMacTheProgramRunsOn)
{
    platform::FakeMac mac;
    mac.state().setBatteryPercent(73);
    stats s;
    powerSourceReadings().currentPowerSourceAndBatteryStats(s.powerSource, s.charge, s.optimized, s.health);
    EXPECT_EQ(s.powerSource, mac.state().powerSourceState());
    EXPECT_EQ(s.charge, 73);
    EXPECT_GT(s.health, 0);
    QVariantMap info;
    EXPECT_TRUE(powerSourceReadings().currentBatterymAh(info));
    EXPECT_GT(info.value("charge").toLongLong(), 0);

    // After the battery is removed, the power source falls back to "AC Power" and
    // currentBatterymAh returns false, as with the empty fakes in the first test.
    mac.state().removeBattery();
    // s is reset so that values from the first read cannot satisfy the second read's checks.
    s = {};
    powerSourceReadings().currentPowerSourceAndBatteryStats(s.powerSource, s.charge, s.optimized, s.health);
    EXPECT_EQ(s.powerSource, "AC Power");
    EXPECT_FALSE(powerSourceReadings().currentBatterymAh(info));
}

}
