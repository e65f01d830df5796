// The settings check: the three rows against the settings in force, the power source in
// use and the command a fix runs on it.
#include "sleepCheckTestSupport.h"

#include "support/LogLines.h"

namespace {

using sleepchecktest::SleepCheckTest;

// Each test writes the charger's settings into the in-memory Mac and then asks the window to
// re-read them.
class SettingsCheck : public SleepCheckTest {
protected:
    // The settings in force are the charger's on this Mac.
    void setCharger(const char* key, std::optional<QJsonValue> value)
    {
        // An empty value removes the key, so the window sees it as missing rather than as a JSON
        // null.
        if (value)
            mac.state().setValue({"pmPreferences", "AC Power", key}, *value);
        else
            mac.state().remove({"pmPreferences", "AC Power", key});
    }
};

// fixable is whether the row's Fix button is enabled; valid is the row's verdict on the setting.
struct RowExpectation {
    QString message;
    bool valid;
    bool fixable;
};

// Every verdict also has to come with an icon, whichever way it goes.
void expectRow(const sleepCheckSettingPreventingSleep& row, const RowExpectation& expected)
{
    EXPECT_EQ(row.message().text(), expected.message);
    EXPECT_EQ(row.isValid(), expected.valid);
    EXPECT_EQ(row.isFixable(), expected.fixable);
    EXPECT_FALSE(row.icon().image().isNull());
}

TEST_F(SettingsCheck, TimerRowsByTheirValues)
{
    // Both timers are driven by the same value. A missing key gives an error row that cannot be
    // fixed. 0 means Never, which keeps the Mac awake and can be fixed. Any other number, even -1,
    // counts as a set timer, and the display row prints it as given ("after -1 mins").
    const struct {
        const char* name;
        std::optional<QJsonValue> value;
        RowExpectation display;
        RowExpectation system;
    } cases[] = {
        {"missing", std::nullopt,
         {"Error: Unable to determine Display Sleep Timer", false, false},
         {"Error: Unable to determine System Sleep Timer", false, false}},
        {"never", 0,
         {"Sleep disabled because Display is set to Never sleep", false, true},
         {"Mac is set to stay awake when the display is off", false, true}},
        {"ten minutes", 10,
         {"Display will turn off after 10 mins of inactivity", true, false},
         {"Mac will sleep shortly after the display turns off", true, false}},
        {"negative counts as set", -1,
         {"Display will turn off after -1 mins of inactivity", true, false},
         {"Mac will sleep shortly after the display turns off", true, false}},
    };
    auto* window = openWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCharger("Display Sleep Timer", c.value);
        setCharger("System Sleep Timer", c.value);
        // The rows are checked only after updateSettings, so they reflect this case's values.
        window->updateSettings();
        expectRow(window->displayTimer(), c.display);
        expectRow(window->systemSleepTimer(), c.system);
    }
}

TEST_F(SettingsCheck, NetworkRowAndNoSettingsAtAll)
{
    auto* window = openWindow();
    const QString name = QStringLiteral("\"Stay awake for networking\"");
    // 1 keeps the Mac reachable and is flagged as fixable; 0 is reported as Off and passes.
    setCharger("PrioritizeNetworkReachabilityOverSleep", 1);
    window->updateSettings();
    expectRow(window->networkPreference(), {name + " is On", false, true});
    setCharger("PrioritizeNetworkReachabilityOverSleep", 0);
    window->updateSettings();
    expectRow(window->networkPreference(), {name + " is Off", true, false});

    // No settings published: every key counts as missing, and nothing is said about it.
    LogLines log;
    // Removing the whole AC Power dictionary makes the network key read as Off, while both timers
    // report errors; the log must stay empty.
    mac.state().remove({"pmPreferences", "AC Power"});
    window->updateSettings();
    expectRow(window->networkPreference(), {name + " is Off", true, false});
    expectRow(window->displayTimer(), {"Error: Unable to determine Display Sleep Timer", false, false});
    expectRow(window->systemSleepTimer(), {"Error: Unable to determine System Sleep Timer", false, false});
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(SettingsCheck, PowerSourceAndTheCommandOfEachFix)
{
    // Worked cases: an empty list or no list at all falls back to "AC Power". A string is returned
    // as is, even in lower case. An array contributes its first entry. A number or a missing state
    // also falls back, but each logs one line. In these cases only "Battery Power" selects pmset's
    // -b profile; every other source, "ac power" included, gives -c.
    const struct {
        const char* name;
        std::optional<QJsonValue> sources;
        const char* source;
        const char* profile;
        const char* logLine;
    } cases[] = {
        {"no power source", QJsonArray{}, "AC Power", "-c", nullptr},
        {"no information", std::nullopt, "AC Power", "-c", nullptr},
        {"battery", QJsonArray{QJsonObject{{"Power Source State", "Battery Power"}}}, "Battery Power", "-b", nullptr},
        {"letter case", QJsonArray{QJsonObject{{"Power Source State", "ac power"}}}, "ac power", "-c", nullptr},
        {"array", QJsonArray{QJsonObject{{"Power Source State", QJsonArray{"Battery Power", "AC Power"}}}},
         "Battery Power", "-b", nullptr},
        {"number", QJsonArray{QJsonObject{{"Power Source State", 3}}}, "AC Power", "-c",
         "sleepCheckWindow13.currentPowerSource powerSource: 3"},
        {"no state", QJsonArray{QJsonObject{{"Name", "InternalBattery-0"}}}, "AC Power", "-c",
         "sleepCheckWindow13.currentPowerSource No result for \"Power Source State\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sources)
            mac.state().setValue({"powerSources"}, *c.sources);
        else
            mac.state().remove({"powerSources"});
        // A fresh LogLines for each case, so only this call's lines are compared.
        LogLines log;
        const QString source = sleepCheckWindow13::currentPowerSource();
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(log.lines(), c.logLine ? QStringList{c.logLine} : QStringList{});
        EXPECT_EQ(sleepCheckWindow13::fixCommand("sleep", "1", source),
                  QStringLiteral("/usr/bin/pmset %1 sleep 1").arg(c.profile));
    }
}

} // namespace
