/*
 * Tests dozoveDararOdazuvazod against in-memory Wi-Fi, Bluetooth, music player and background-task
 * interval objects, which SetUp installs as platform overrides. start() reads the choices for the
 * power source at that moment and acts on them, stop() undoes what start did and returns whether
 * everything came back, and status() is a bit set from SleepActionBits that the tests compare.
 * Sleep and wake scripts finish after start and stop return, so the tests run the event loop until
 * their bits appear.
 */
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include "bridge/nsCollections.h"
#include "bridge/nsValues.h"
#include "fw/Date.h"
#include "fw/UserDefaults.h"
#include "platform/BackgroundTaskInterval.h"
#include "platform/BluetoothPower.h"
#include "platform/FakeMac.h"
#include "platform/MusicPlayer.h"
#include "platform/WifiPower.h"
#include "tracking/TrackingHome.h"
#include "tracking/actions/SleepActionBits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>
#include <functional>
#include <gtest/gtest.h>

using namespace tracking::sleepBits;

namespace {

// All four action choices at once; scripts are chosen through the scripts list, not through these
// bits.
constexpr uint64_t kEveryChoice = kBluetoothChosen | kWifiChosen | kMusicChosen | kBackgroundTasksChosen;

// Runs the event loop until `done` holds; false when it did not within the deadline.
bool waitFor(const std::function<bool()>& done)
{
    // Twenty seconds, enough for a script process; events are processed in slices of up to 50 ms,
    // with done checked between them.
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Checked once more, so a condition met just as the deadline passes still counts.
    return done();
}

// Public, so that the tables' lambdas can shape the Mac.
class SleepActionsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        platform::setWifiPowerOverride(&wifi);
        platform::setBluetoothPowerOverride(&bluetooth);
        platform::setMusicPlayerOverride(&music);
        platform::setBackgroundTaskIntervalOverride(&interval);
        // Each test starts on battery, with no options, no scripts and music control granted, and
        // sets only what it needs.
        onBattery(true);
        dozoveDararOdazuvazod::setScriptsList(nullptr);
        dozoveDararOdazuvazod::setBatteryOptions(0);
        dozoveDararOdazuvazod::setPowerAdaptorOptions(0);
        dozoveDararOdazuvazod::setAppleMusicHasAuthorization(true);
    }
    void TearDown() override
    {
        platform::setWifiPowerOverride(nullptr);
        platform::setBluetoothPowerOverride(nullptr);
        platform::setMusicPlayerOverride(nullptr);
        platform::setBackgroundTaskIntervalOverride(nullptr);
        dozoveDararOdazuvazod::setScriptsList(nullptr);
    }

    static fw::UserDefaults& defaults() { return fw::UserDefaults::standardUserDefaults(); }

    void onBattery(bool battery)
    {
        // The fake Mac's power source text decides which set of options start() uses.
        mac.state().setPowerSourceState(battery ? QStringLiteral("Battery Power") : QStringLiteral("AC Power"));
    }

    // A script in the temporary folder; `body` runs under /bin/sh.
    QString script(const QString& name, const QByteArray& body, QFile::Permissions permissions =
                                                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
    {
        const QString path = scripts.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        // Permissions are applied after closing, so a case can make a script that is not
        // executable or that others can write.
        file.setPermissions(permissions);
        return path;
    }

    static void setScript(const char* key, const QString& path, bool disabled = false)
    {
        // Rebuilds the whole list, because setScriptsList replaces what is stored; entries under
        // other keys are copied over.
        auto list = ns::make<ns::MutableDictionary>();
        const ns::Ref<ns::Object> stored = dozoveDararOdazuvazod::scriptsList();
        // A missing or non-dictionary stored value starts from an empty list.
        if (const auto* scripts = ns::cast<ns::Dictionary>(stored.get()))
            list->addEntriesFromDictionary(scripts);
        auto entry = ns::make<ns::MutableDictionary>();
        entry->setObject(ns::String::withString(path).get(), "path");
        entry->setObject(ns::Number::withBool(disabled).get(), "isDisabled");
        // key is the slot, e.g. onBatterySleep; a second call with the same key replaces its
        // entry.
        list->setObject(entry.get(), key);
        dozoveDararOdazuvazod::setScriptsList(list.get());
    }

    platform::FakeMac mac;
    platform::MemoryWifiPower wifi;
    platform::MemoryBluetoothPower bluetooth;
    platform::MemoryMusicPlayer music;
    platform::MemoryBackgroundTaskInterval interval;
    // Made inside the shared tracking home, which also creates that home before any test reads
    // user defaults; QTemporaryDir replaces XXXXXX with a unique suffix.
    QTemporaryDir scripts{trackingHome().path() + "/scripts-XXXXXX"};
};

TEST_F(SleepActionsTest, EveryActionTakenAndUndone)
{
    dozoveDararOdazuvazod::setBatteryOptions(kEveryChoice);
    bluetooth.discoverable = true;
    setScript("onBatterySleep", script("sleep.sh", "exit 0"));
    setScript("onBatteryWake", script("wake.sh", "exit 0"));

    dozoveDararOdazuvazod actions;
    actions.start();
    // The sleep script's bit is masked out, since the script may or may not have finished when
    // start returns.
    EXPECT_EQ(actions.status() & ~kSleepScriptRan,
              kOnBattery | kEveryChoice | kBluetoothOn | kBluetoothSwitchedOff | kDiscoverableOn | kWifiOn
                  | kWifiSwitchedOff | kMusicPaused | kBackgroundTasksDelayed);
    EXPECT_EQ(wifi.on, false);
    EXPECT_EQ(bluetooth.on, false);
    EXPECT_EQ(music.state, platform::MusicPlayer::State::Paused);
    EXPECT_EQ(interval.interval, 0x7FFFFFFFu);
    // The script's result arrives through the event loop after start has returned.
    ASSERT_TRUE(waitFor([&] { return actions.status() & kSleepScriptRan; }));

    EXPECT_TRUE(actions.stop());
    EXPECT_EQ(wifi.on, true);
    EXPECT_EQ(bluetooth.on, true);
    EXPECT_EQ(music.state, platform::MusicPlayer::State::Playing);
    // stop puts back the interval the in-memory object held before start.
    EXPECT_EQ(interval.interval, 3600u);
    // The wake script also reports through the event loop, after stop has returned.
    ASSERT_TRUE(waitFor([&] { return actions.status() & kWakeScriptRan; }));
    EXPECT_EQ(dozoveDararOdazuvazod::statusAsMessage(actions.status()),
              "Power Source: Battery\nBluetooth: Switched Off and On again\nBluetooth Discoverable: On\n"
              "Wi-Fi: Switched Off and On again\nApple Music: Paused and Resumed\nSleep Script: Successfully Ran\n"
              "Wake Script: Successfully Ran\nDelay Background Tasks: Set for Sleep and reverted.");
}

TEST_F(SleepActionsTest, EachFailureIsRecorded)
{
    struct Case {
        const char* name;
        uint64_t choices;
        std::function<void(SleepActionsTest&)> atSleep; // shapes the Mac before start
        std::function<void(SleepActionsTest&)> asleep;  // what happens while it sleeps
        uint64_t status; // after stop, without the power source and the radios the case leaves alone
        bool undone;
    };
    // kWifiSwitchedOn appears only when stop turns the radio back on itself; when something else
    // turned it on during the sleep, the row still counts as undone.
    const Case cases[] = {
        {"Bluetooth refuses to switch off", kBluetoothChosen, [](auto& t) { t.bluetooth.failSet = true; }, nullptr,
         kBluetoothChosen | kBluetoothOn | kBluetoothSwitchedOff, true},
        {"Bluetooth power not offered by the system", kBluetoothChosen, [](auto& t) { t.bluetooth.available = false; },
         nullptr, kBluetoothChosen | kBluetoothOn | kBluetoothSwitchedOff, true},
        {"Bluetooth already off", kBluetoothChosen, [](auto& t) { t.bluetooth.on = false; }, nullptr, kBluetoothChosen,
         true},
        {"Bluetooth not chosen", kWifiChosen, nullptr, nullptr, kWifiChosen | kWifiOn | kWifiSwitchedOff | kWifiSwitchedOn,
         true},
        {"Wi-Fi switched on during the sleep", kWifiChosen, nullptr, [](auto& t) { t.wifi.on = true; },
         kWifiChosen | kWifiOn | kWifiSwitchedOff, true},
        {"Wi-Fi fails to come back", kWifiChosen, nullptr, [](auto& t) { t.wifi.failSet = true; },
         kWifiChosen | kWifiOn | kWifiSwitchedOff, false},
        {"no Wi-Fi interface", kWifiChosen, [](auto& t) { t.wifi.on.reset(); }, nullptr, kWifiChosen, true},
        {"Music not open", kMusicChosen, [](auto& t) { t.music.running = false; }, nullptr, kMusicChosen, true},
        {"Music not playing", kMusicChosen, [](auto& t) { t.music.state = platform::MusicPlayer::State::Stopped; },
         nullptr, kMusicChosen, true},
        {"Music control refused by the system", kMusicChosen, [](auto& t) { t.music.authorized = false; }, nullptr,
         kMusicChosen, true},
        {"Music control not granted by the user", kMusicChosen,
         [](auto&) { dozoveDararOdazuvazod::setAppleMusicHasAuthorization(false); }, nullptr, kMusicChosen, true},
        {"Music refuses to pause", kMusicChosen, [](auto& t) { t.music.pauseResult = -1708; }, nullptr,
         kMusicChosen | kMusicPauseFailed, true},
        {"Music refuses to resume", kMusicChosen, nullptr, [](auto& t) { t.music.playResult = -1708; },
         kMusicChosen | kMusicPaused, false},
        {"background-task delay not offered", kBackgroundTasksChosen, [](auto& t) { t.interval.offered = false; },
         nullptr, kBackgroundTasksChosen, true},
        {"power server unreachable", kBackgroundTasksChosen, [](auto& t) { t.interval.reachable = false; }, nullptr,
         kBackgroundTasksChosen, true},
        {"interval not restored", kBackgroundTasksChosen, nullptr, [](auto& t) { t.interval.failures = 1; },
         kBackgroundTasksChosen | kBackgroundTasksDelayed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share the fixture, so every in-memory device goes back to its defaults first.
        wifi = {};
        bluetooth = {};
        music = {};
        interval = {};
        // A row may revoke music authorization, so it is granted again before each one.
        dozoveDararOdazuvazod::setAppleMusicHasAuthorization(true);
        // Battery options, matching the battery power source SetUp chose.
        dozoveDararOdazuvazod::setBatteryOptions(static_cast<int64_t>(c.choices));
        if (c.atSleep)
            c.atSleep(*this);

        dozoveDararOdazuvazod actions;
        actions.start();
        if (c.asleep)
            c.asleep(*this);
        EXPECT_EQ(actions.stop(), c.undone);
        // Radios a row did not choose still report being on, which the expected status leaves out:
        // a Wi-Fi-only row masks kBluetoothOn.
        const uint64_t untouched = (c.choices & kBluetoothChosen ? 0 : kBluetoothOn) | (c.choices & kWifiChosen ? 0 : kWifiOn);
        EXPECT_EQ(actions.status() & ~(kOnBattery | untouched), c.status);
    }
}

TEST_F(SleepActionsTest, ChoicesComeFromThePowerSourceAtSleep)
{
    dozoveDararOdazuvazod::setPowerAdaptorOptions(kWifiChosen);
    dozoveDararOdazuvazod::setBatteryOptions(kBluetoothChosen);
    // On AC at sleep, so the power-adaptor choice (Wi-Fi) applies and the battery one (Bluetooth)
    // does not.
    onBattery(false);

    dozoveDararOdazuvazod actions;
    actions.start();
    EXPECT_EQ(wifi.on, false);
    EXPECT_EQ(bluetooth.on, true);
    // The source changes before stop, which records the wake's source as well.
    onBattery(true);
    actions.stop();
    // Both sources show when the Mac woke on the other one.
    EXPECT_EQ(actions.status() & (kOnBattery | kOnPowerAdaptor), kOnBattery | kOnPowerAdaptor);
}

TEST_F(SleepActionsTest, StopOnlyAfterStartAndOnce)
{
    dozoveDararOdazuvazod::setBatteryOptions(kWifiChosen);
    dozoveDararOdazuvazod actions;
    // stop before start undoes nothing, returns false and sets no bit.
    EXPECT_FALSE(actions.stop());
    EXPECT_EQ(actions.status(), 0u);
    actions.start();
    actions.start();
    // The second start was ignored: Wi-Fi was set only once.
    EXPECT_EQ(wifi.setCalls, 1);
    EXPECT_TRUE(actions.stop());
    EXPECT_FALSE(actions.stop());
    // Only the first stop switches Wi-Fi back; the second returns false and sets nothing.
    EXPECT_EQ(wifi.setCalls, 2);
}

TEST_F(SleepActionsTest, ScriptOutcomes)
{
    struct Case {
        const char* name;
        std::function<QString(SleepActionsTest&)> path;
        bool disabled;
        uint64_t outcome; // 0: the script does not run
    };
    // A script that runs and fails lands on kSleepScriptProblem, as does each path refused before
    // running: missing, not executable, writable by others, a folder or relative.
    const Case cases[] = {
        {"succeeds", [](auto& t) { return t.script("ok.sh", "exit 0"); }, false, kSleepScriptRan},
        {"fails", [](auto& t) { return t.script("fail.sh", "exit 3"); }, false, kSleepScriptProblem},
        {"killed", [](auto& t) { return t.script("killed.sh", "kill -9 $$"); }, false, kSleepScriptProblem},
        {"missing", [](auto& t) { return t.scripts.filePath("gone.sh"); }, false, kSleepScriptProblem},
        {"not executable", [](auto& t) { return t.script("plain.sh", "exit 0", QFile::ReadOwner | QFile::WriteOwner); },
         false, kSleepScriptProblem},
        {"writable by every user",
         [](auto& t) {
             return t.script("open.sh", "exit 0",
                             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther);
         },
         false, kSleepScriptProblem},
        {"a folder", [](auto& t) { return t.scripts.path(); }, false, kSleepScriptProblem},
        {"relative path", [](auto&) { return QStringLiteral("ok.sh"); }, false, kSleepScriptProblem},
        {"disabled", [](auto& t) { return t.script("off.sh", "exit 0"); }, true, 0},
        {"empty path", [](auto&) { return QString(); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row replaces the onBatterySleep entry, the slot that battery power and SetUp's
        // options select.
        setScript("onBatterySleep", c.path(*this), c.disabled);
        dozoveDararOdazuvazod actions;
        actions.start();
        if (c.outcome == 0) {
            // One pass of the event loop; a row that starts no script must still show neither bit.
            QCoreApplication::processEvents();
            EXPECT_EQ(actions.status() & (kSleepScriptRan | kSleepScriptProblem), 0u);
            continue;
        }
        // Waits for either bit, then checks which one, so a wrong outcome fails at once instead of
        // timing out.
        ASSERT_TRUE(waitFor([&] { return actions.status() & (kSleepScriptRan | kSleepScriptProblem); }));
        EXPECT_EQ(actions.status() & (kSleepScriptRan | kSleepScriptProblem), c.outcome);
    }
}

TEST_F(SleepActionsTest, ScriptPathNeverReachesAShell)
{
    // The file name holds a semicolon, command substitutions and quotes; if a shell ever read the
    // path, a file named pwned would appear.
    const QString path = script("run me; touch pwned $(touch pwned) 'q'.sh", "touch \"$0.ran\"");
    setScript("onBatterySleep", path);

    dozoveDararOdazuvazod actions;
    actions.start();
    ASSERT_TRUE(waitFor([&] { return actions.status() & (kSleepScriptRan | kSleepScriptProblem); }));
    EXPECT_TRUE(actions.status() & kSleepScriptRan);
    // $0 is the script's own path, so the marker proves the script ran and received its name
    // intact.
    EXPECT_TRUE(QFile::exists(path + ".ran"));
    EXPECT_FALSE(QFile::exists(scripts.filePath("pwned")));
    // HOME points into the tracking home here, so this check also stays inside the test's folders.
    EXPECT_FALSE(QFile::exists(QDir::home().filePath("pwned")));
}

TEST_F(SleepActionsTest, LongScriptNeitherBlocksNorOutlivesItsReport)
{
    const QString go = scripts.filePath("go");
    const QString done = scripts.filePath("done");
    // Polls for the go file and then writes done; sleep and wake share the body, so one pair of
    // files controls both.
    const QByteArray body = "while [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.05; done\ntouch '" + done.toUtf8() + "'";
    setScript("onBatterySleep", script("long.sh", body));
    setScript("onBatteryWake", script("long-wake.sh", body));

    {
        dozoveDararOdazuvazod actions;
        actions.start(); // returns while the script waits
        EXPECT_EQ(actions.status() & (kSleepScriptRan | kSleepScriptProblem), 0u);
        // Creating go lets the sleep script finish.
        QFile(go).open(QIODevice::WriteOnly);
        ASSERT_TRUE(waitFor([&] { return actions.status() & kSleepScriptRan; }));
        // Both files are removed before stop, so the wake script waits again and done marks only
        // its own end.
        QFile::remove(go);
        QFile::remove(done);
        // stop starts the wake script, which is still waiting when actions is destroyed at the
        // closing brace.
        actions.stop();
    }
    // The sleep's actions are gone before the wake script ends: it runs on, and its report
    // goes nowhere.
    QFile(go).open(QIODevice::WriteOnly);
    EXPECT_TRUE(waitFor([&] { return QFile::exists(done); }));
    // Delivers any late report from the finished wake script after its owner is gone; the test
    // expects nothing to reach the destroyed object.
    QCoreApplication::processEvents();
}

TEST_F(SleepActionsTest, PreferencesLiveInTheirUserDefaults)
{
    dozoveDararOdazuvazod::setBatteryOptions(kBluetoothChosen | kBackgroundTasksChosen);
    dozoveDararOdazuvazod::setPowerAdaptorOptions(kWifiChosen);
    dozoveDararOdazuvazod::setAppleMusicHasAuthorization(false);
    // Both option sets are stored as plain integers under keys prefixed with the class name.
    EXPECT_EQ(defaults().integerForKey("dozoveDararOdazuvazod.batteryOptions"), 0x40008);
    EXPECT_EQ(defaults().integerForKey("dozoveDararOdazuvazod.powerAdaptorOptions"), 0x80);
    // Authorization is stored as a boolean even when false.
    EXPECT_EQ(defaults().objectForKey("dozoveDararOdazuvazod.appleMusicHasAuthorization"), QVariant(false));
    EXPECT_EQ(dozoveDararOdazuvazod::batteryOptions(), 0x40008);

    defaults().removeObjectForKey("dozoveDararOdazuvazod.batteryOptions");
    defaults().removeObjectForKey("dozoveDararOdazuvazod.appleMusicHasAuthorization");
    // Once removed, the keys read back as no options and no authorization.
    EXPECT_EQ(dozoveDararOdazuvazod::batteryOptions(), 0);
    EXPECT_FALSE(dozoveDararOdazuvazod::appleMusicHasAuthorization());
}

TEST_F(SleepActionsTest, ScriptsListTakesOnlyADictionary)
{
    // After SetUp's setScriptsList(nullptr), the list reads back as a null reference.
    EXPECT_FALSE(dozoveDararOdazuvazod::scriptsList());
    setScript("onACWake", "/usr/local/bin/wake.sh", true);
    // The stored dictionary reads back as nested QVariantMaps, with the isDisabled number as a
    // bool.
    EXPECT_EQ(defaults().dictionaryForKey("dozoveDararOdazuvazod.scriptsList"),
              (QVariantMap{{"onACWake", QVariantMap{{"path", "/usr/local/bin/wake.sh"}, {"isDisabled", true}}}}));

    try {
        // Anything but a dictionary throws fw::UnsupportedFormatException, and the stored list
        // stays as it was, as the check after the catch shows.
        dozoveDararOdazuvazod::setScriptsList(ns::String::withString("/usr/local/bin/wake.sh").get());
        ADD_FAILURE() << "a text was stored as the scripts list";
    } catch (const fw::UnsupportedFormatException& error) {
        EXPECT_STREQ(error.what(), "dozoveDararOdazuvazod.scriptsList takes a NSDictionary");
    }
    EXPECT_TRUE(ns::cast<ns::Dictionary>(dozoveDararOdazuvazod::scriptsList().get()));

    dozoveDararOdazuvazod::setScriptsList(nullptr);
    // Setting nullptr removes the key rather than storing an empty value.
    EXPECT_FALSE(defaults().objectForKey("dozoveDararOdazuvazod.scriptsList").isValid());
}

}
