/*
 * Tests bluetoothManager and tracking::checkPrivateSystemFunctions against in-memory Bluetooth
 * power and background-task interval objects. SetUp installs them as platform overrides and
 * TearDown removes them again, so no later test sees these members after they are destroyed.
 */
#include "tracking/actions/PrivateFunctionsCheck.h"
#include "tracking/actions/bluetoothManager.h"

#include "platform/BackgroundTaskInterval.h"

#include <gtest/gtest.h>

namespace {

class BluetoothManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setBluetoothPowerOverride(&bluetooth);
        platform::setBackgroundTaskIntervalOverride(&interval);
    }
    void TearDown() override
    {
        platform::setBluetoothPowerOverride(nullptr);
        platform::setBackgroundTaskIntervalOverride(nullptr);
    }

    platform::MemoryBluetoothPower bluetooth;
    platform::MemoryBackgroundTaskInterval interval;
};

TEST_F(BluetoothManagerTest, OpensTheCentralManagerWithoutThePowerAlert)
{
    bluetooth.on = false;
    bluetoothManager manager;
    EXPECT_TRUE(bluetooth.managerOpened);
    // The manager must open even while Bluetooth is off, and without asking for the system's power
    // alert.
    EXPECT_FALSE(bluetooth.powerAlert);
    EXPECT_EQ(manager.state(), platform::BluetoothPower::ManagerState::PoweredOff);
}

TEST_F(BluetoothManagerTest, PrivateFunctionsCheck)
{
    struct Case {
        bool bluetoothPower;
        bool interval;
        uint8_t bits;
        QStringList missing;
    };
    // bits gets 1 when Bluetooth power is offered and 2 when the background-task delay is, as the
    // rows show; missing names each absent function, the Bluetooth one first.
    const Case cases[] = {
        {true, true, 3, {}},
        {false, true, 2, {"Bluetooth controller power (IOBluetooth)"}},
        {true, false, 1, {"Background-task delay (IOKit)"}},
        {false, false, 0, {"Bluetooth controller power (IOBluetooth)", "Background-task delay (IOKit)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        bluetooth.available = c.bluetoothPower;
        interval.offered = c.interval;
        QStringList missing;
        EXPECT_EQ(tracking::checkPrivateSystemFunctions(&missing), c.bits);
        EXPECT_EQ(missing, c.missing);
        // controllerPowerAvailable reads the same override as the check, so the two must agree on
        // every row.
        EXPECT_EQ(bluetoothManager::controllerPowerAvailable(), c.bluetoothPower);
    }
}

}
