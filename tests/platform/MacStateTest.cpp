/*
 * Checks MacState, the JSON document that describes a simulated Mac. The tests cover its default
 * profile, the battery helpers that keep several registry values in step, and reading and writing
 * values by key path. They also cover loading and saving under a home folder through loadOrCreate
 * and update. A damaged state file must be refused with an error naming its path and left
 * untouched. The clock offset must stay within kMaxClockOffsetMilliseconds of real time.
 */
#include "platform/MacState.h"

#include "SimTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <limits>
#include <gtest/gtest.h>

using platform::MacState;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure, ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}

TEST(MacState, DefaultProfileIsAPortableMacOnMacOS14)
{
    const MacState state = MacState::defaultProfile(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(state.value({"system", "productVersion"}).toString().section('.', 0, 0), "14");
    EXPECT_EQ(state.value({"system", "architecture"}).toString(), "arm64");
    EXPECT_TRUE(state.hasBattery());
    EXPECT_EQ(state.powerSourceState(), "AC Power");
    // These root domain keys only need to be present, while the battery keys below must hold
    // numbers.
    const QStringList rootDomainKeys = {"Last Sleep Reason", "Wake Reason", "Wake Type", "IOPMUserTriggeredFullWake",
                                        "AppleClamshellState"};
    for (const QString& key : rootDomainKeys)
        EXPECT_FALSE(state.value({"registry", "IOPMrootDomain", key}).isUndefined()) << key.toStdString();
    const QStringList batteryKeys = {"CurrentCapacity", "AppleRawCurrentCapacity", "MaxCapacity", "AppleRawMaxCapacity",
                                     "DesignCapacity", "BatteryInvalidWakeSeconds"};
    for (const QString& key : batteryKeys)
        EXPECT_TRUE(state.value({"registry", "AppleSmartBattery", key}).isDouble()) << key.toStdString();
    EXPECT_TRUE(state.value({"pmPreferences", "AC Power"}).isObject());
    EXPECT_TRUE(state.value({"pmPreferences", "Battery Power"}).isObject());
}

TEST(MacState, BatteryPercentReachesEveryPlaceTheMacReportsIt)
{
    MacState state = MacState::defaultProfile(QDateTime::currentDateTimeUtc());
    state.setBatteryPercent(50);
    EXPECT_EQ(state.batteryPercent(), 50);
    EXPECT_EQ(state.value({"registry", "AppleSmartBattery", "CurrentCapacity"}).toInt(), 50);
    // The raw current capacity is the same share of the raw maximum, rounded. For example, a raw
    // maximum of 4000 at 50% gives 2000.
    EXPECT_EQ(state.value({"registry", "AppleSmartBattery", "AppleRawCurrentCapacity"}).toInt(),
              qRound(state.value({"registry", "AppleSmartBattery", "AppleRawMaxCapacity"}).toInt() * 0.5));

    // Removing the battery also drops the Battery Power preferences, and the power source stays
    // AC.
    state.removeBattery();
    EXPECT_FALSE(state.hasBattery());
    EXPECT_EQ(state.batteryPercent(), std::nullopt);
    EXPECT_EQ(state.powerSourceState(), "AC Power");
    EXPECT_TRUE(state.value({"pmPreferences", "Battery Power"}).isUndefined());
}

TEST(MacState, FirstUseCreatesTheFolderAndLaterUsesReadIt)
{
    simtest::SimHome home;
    QString error;
    std::optional<MacState> created = MacState::loadOrCreate(home.root(), &error);
    ASSERT_TRUE(created) << error.toStdString();
    created->setBatteryPercent(42);
    ASSERT_TRUE(created->save(home.root(), &error)) << error.toStdString();

    const std::optional<MacState> loaded = MacState::loadOrCreate(home.root(), &error);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->batteryPercent(), 42);
    // The whole documents are compared, so everything survives a save and reload, not just the
    // battery.
    EXPECT_EQ(loaded->document(), created->document());
}

TEST(MacState, ADamagedStateIsAnErrorAndStaysAsItWas)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // Each clock case starts from a valid profile and swaps its zero offset for one that is out of
    // range or not a number.
    const QByteArray whole = MacState::defaultProfile(QDateTime::currentDateTimeUtc()).toJson();
    const Case cases[] = {
        {"truncated", whole.left(whole.size() / 2), "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"array", "[1, 2]", "does not hold a JSON object"},
        {"other version", R"({"formatVersion": 7})", "format version 7"},
        {"section missing", R"({"formatVersion": 1, "system": {}, "clock": {}})", "\"registry\""},
        {"clock far ahead", QByteArray(whole).replace("\"offsetMilliseconds\": 0", "\"offsetMilliseconds\": 9e18"),
         "clock offset"},
        {"clock far behind", QByteArray(whole).replace("\"offsetMilliseconds\": 0", "\"offsetMilliseconds\": -9223372036854775808"),
         "clock offset"},
        {"clock offset of text", QByteArray(whole).replace("\"offsetMilliseconds\": 0", "\"offsetMilliseconds\": \"soon\""),
         "clock offset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simtest::SimHome home;
        QDir().mkpath(home.root());
        const QString path = home.root() + "/state.json";
        writeFile(path, c.bytes);
        QString error;
        EXPECT_FALSE(MacState::loadOrCreate(home.root(), &error));
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
        // The error must name both the problem and the file's path.
        EXPECT_TRUE(error.contains(path)) << error.toStdString();

        // Even an update whose callback changes nothing fails on a damaged file, and the bytes on
        // disk stay exactly as written.
        const bool changed = MacState::update(home.root(), [](MacState&, QString*) { return true; }, &error);
        EXPECT_FALSE(changed);
        EXPECT_EQ(readFile(path), c.bytes);
    }
}

TEST(MacState, TheClockStaysWithinACenturyOfTheRealOne)
{
    constexpr qint64 century = MacState::kMaxClockOffsetMilliseconds;
    struct Case {
        qint64 offset;
        qint64 advance;
        bool moves;
    };
    // The test expects {-century, 2 * century} to be refused although the sum would equal the
    // bound that {0, century} reaches. The last two cases would overflow qint64 if added; they
    // must be refused with the offset unchanged.
    const Case cases[] = {
        {0, century, true},
        {century, 1, false},
        {-century, century, true},
        {-century, 2 * century, false},
        {0, std::numeric_limits<qint64>::max(), false},
        {century, std::numeric_limits<qint64>::min(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " + " << c.advance);
        MacState state = MacState::defaultProfile(QDateTime::currentDateTimeUtc());
        state.setClockOffsetMilliseconds(c.offset);
        QString error;
        EXPECT_EQ(state.advanceClock(c.advance, &error), c.moves);
        EXPECT_EQ(state.clockOffsetMilliseconds(), c.moves ? c.offset + c.advance : c.offset);
        // The error is empty exactly when the clock moved, and now() stays valid in every case.
        EXPECT_EQ(error.isEmpty(), c.moves);
        EXPECT_TRUE(state.now().isValid());
    }
}

TEST(MacState, UpdatesKeepEachOthersChanges)
{
    simtest::SimHome home;
    QString error;
    ASSERT_TRUE(MacState::update(home.root(), [](MacState& state, QString*) {
        state.setBatteryPercent(33);
        return true;
    }, &error));
    ASSERT_TRUE(MacState::update(home.root(), [](MacState& state, QString*) {
        state.setValue({"system", "productVersion"}, "13.6");
        return true;
    }, &error));
    // A callback that returns false discards its change, so the battery stays at 33. The error is
    // the message the callback set.
    EXPECT_FALSE(MacState::update(home.root(), [](MacState& state, QString* message) {
        state.setBatteryPercent(1);
        *message = "refused";
        return false;
    }, &error));
    EXPECT_EQ(error, "refused");

    const std::optional<MacState> state = MacState::loadOrCreate(home.root(), &error);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->batteryPercent(), 33);
    EXPECT_EQ(state->value({"system", "productVersion"}).toString(), "13.6");
}

TEST(MacState, ValuesByPath)
{
    MacState state = MacState::defaultProfile(QDateTime::currentDateTimeUtc());
    // setValue creates the missing intermediate objects. Reading through a missing key, or past a
    // number, gives undefined. remove takes out only the last key and leaves its parent object.
    state.setValue({"a", "b", "c"}, 5);
    EXPECT_EQ(state.value({"a", "b", "c"}).toInt(), 5);
    EXPECT_TRUE(state.value({"a", "x", "c"}).isUndefined());
    EXPECT_TRUE(state.value({"a", "b", "c", "d"}).isUndefined());
    state.remove({"a", "b", "c"});
    EXPECT_TRUE(state.value({"a", "b", "c"}).isUndefined());
    EXPECT_TRUE(state.value({"a", "b"}).isObject());
}
