// The sleep actions against the simulated Mac's own state, as the program runs them.
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include "platform/MacState.h"
#include "platform/SimulatedMac.h"
#include "tracking/actions/SleepActionBits.h"
#include "tracking/TrackingHome.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tracking::sleepBits;

namespace {

// Points NOCTURO_SIM_ROOT at a fresh temporary folder for each test, shapes the simulated Mac's
// state there through MacState::update, and reads it back through SimulatedMac::shared().
class SimulatedMacSleepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called for its side effect: the first call in the process moves HOME and the XDG folders
        // into the shared temporary home.
        trackingHome();
        savedRoot_ = qgetenv("NOCTURO_SIM_ROOT");
        qputenv("NOCTURO_SIM_ROOT", root_.path().toUtf8());
        // No scripts and music control granted, so only the chosen actions run.
        dozoveDararOdazuvazod::setScriptsList(nullptr);
        dozoveDararOdazuvazod::setAppleMusicHasAuthorization(true);
    }
    void TearDown() override
    {
        // The choices are stored in user defaults shared by the whole process, so they are cleared
        // for the next test.
        dozoveDararOdazuvazod::setPowerAdaptorOptions(0);
        qputenv("NOCTURO_SIM_ROOT", savedRoot_);
    }

    void change(const QStringList& path, const QJsonValue& value)
    {
        QString error;
        // Writes one value under this root and fails the test with the returned error when the
        // update is refused.
        ASSERT_TRUE(platform::MacState::update(
            root_.path(),
            [&](platform::MacState& state, QString*) {
                state.setValue(path, value);
                return true;
            },
            &error))
            << error.toStdString();
    }
    // Reads through the shared simulated Mac, so a check sees what the actions wrote rather than
    // what this test last set.
    QJsonValue value(const QStringList& path) const { return platform::SimulatedMac::shared().state().value(path); }

    QTemporaryDir root_;
    QByteArray savedRoot_;
};

TEST_F(SimulatedMacSleepTest, EveryActionOnTheMacsState)
{
    // Reached first, before any state is changed under this root.
    platform::SimulatedMac::shared();
    change({"music", "playerState"}, "playing");
    change({"powerServer", "backgroundTaskWakeInterval"}, 900);
    change({"bluetooth", "discoverable"}, true);
    // Power-adaptor options, because this simulated Mac reports AC power, as the message's "Power
    // Source: AC Adaptor" line confirms.
    dozoveDararOdazuvazod::setPowerAdaptorOptions(kBluetoothChosen | kWifiChosen | kMusicChosen | kBackgroundTasksChosen);

    dozoveDararOdazuvazod actions;
    actions.start();
    EXPECT_EQ(value({"wifi", "powered"}), false);
    EXPECT_EQ(value({"bluetooth", "powered"}), false);
    EXPECT_EQ(value({"music", "playerState"}), "paused");
    // At sleep the wake interval is replaced by 0x7FFFFFFF; stop must bring back the 900 set
    // above.
    EXPECT_EQ(value({"powerServer", "backgroundTaskWakeInterval"}).toInteger(), 0x7FFFFFFF);

    EXPECT_TRUE(actions.stop());
    EXPECT_EQ(value({"wifi", "powered"}), true);
    EXPECT_EQ(value({"bluetooth", "powered"}), true);
    EXPECT_EQ(value({"music", "playerState"}), "playing");
    EXPECT_EQ(value({"powerServer", "backgroundTaskWakeInterval"}).toInteger(), 900);
    // One line per chosen action; Discoverable reads On because of the change above.
    EXPECT_EQ(dozoveDararOdazuvazod::statusAsMessage(actions.status()),
              "Power Source: AC Adaptor\nBluetooth: Switched Off and On again\nBluetooth Discoverable: On\n"
              "Wi-Fi: Switched Off and On again\nApple Music: Paused and Resumed\n"
              "Delay Background Tasks: Set for Sleep and reverted.");
}

TEST_F(SimulatedMacSleepTest, MissingDevicesAndAnUnreachableServer)
{
    platform::SimulatedMac::shared();
    // No Wi-Fi interface, no Bluetooth, Music closed and the power server unreachable: each action
    // finds nothing to do, yet stop still returns true.
    change({"wifi", "interface"}, "");
    change({"bluetooth", "available"}, false);
    change({"music", "running"}, false);
    change({"powerServer", "reachable"}, false);
    dozoveDararOdazuvazod::setPowerAdaptorOptions(kBluetoothChosen | kWifiChosen | kMusicChosen | kBackgroundTasksChosen);

    dozoveDararOdazuvazod actions;
    actions.start();
    EXPECT_TRUE(actions.stop());
    // Actions that never took effect still report, e.g. Wi-Fi "Was already off" for a Mac with no
    // interface.
    EXPECT_EQ(dozoveDararOdazuvazod::statusAsMessage(actions.status()),
              "Power Source: AC Adaptor\nBluetooth: Was already off\nBluetooth Discoverable: Off\n"
              "Wi-Fi: Was already off\nApple Music: Either not open, not playing or an error.\n"
              "Delay Background Tasks: Failed to set for sleep.");
}

}
