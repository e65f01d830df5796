#pragma once
// The sleep actions: what the user chose to happen around each sleep for the power source
// of the moment (Wi-Fi and Bluetooth off, Music paused, background tasks delayed, the
// user's sleep script) and their undoing at wake (with the wake script). What was found
// and done is kept in the status bit set that the sleep's settings snapshot records.
#include "bridge/nsObject.h"
#include "tracking/actions/BackgroundTaskSleepAction.h"
#include "tracking/actions/MusicSleepAction.h"
#include "tracking/actions/RadioSleepAction.h"

#include <QString>
#include <cstdint>
#include <memory>

class dozoveDararOdazuvazod {
public:
    // Keys of the user's scripts in the scripts list; each holds "path" and "isDisabled".
    static constexpr const char* kOnACSleep = "onACSleep";
    static constexpr const char* kOnACWake = "onACWake";
    static constexpr const char* kOnBatterySleep = "onBatterySleep";
    static constexpr const char* kOnBatteryWake = "onBatteryWake";

    dozoveDararOdazuvazod();
    ~dozoveDararOdazuvazod();
    dozoveDararOdazuvazod(const dozoveDararOdazuvazod&) = delete;
    dozoveDararOdazuvazod& operator=(const dozoveDararOdazuvazod&) = delete;

    // Applies the actions chosen for the current power source and starts the sleep script.
    // Once per sleep; a second call does nothing.
    void start();
    // Undoes what start did and starts the wake script of the power source now in use.
    // False when something could not be undone; does nothing before start or when called
    // again.
    bool stop();
    // The status bit set of this sleep. The scripts' outcome bits arrive when they end.
    uint64_t status() const { return status_; }

    // The status as lines of "item: state", joined by line feeds.
    static QString statusAsMessage(uint64_t status);

    // The option bit sets of the two power sources ("dozoveDararOdazuvazod.batteryOptions",
    // "dozoveDararOdazuvazod.powerAdaptorOptions"; 0 when absent).
    static int64_t batteryOptions();
    static void setBatteryOptions(int64_t options);
    static int64_t powerAdaptorOptions();
    static void setPowerAdaptorOptions(int64_t options);

    // The user's scripts ("dozoveDararOdazuvazod.scriptsList"): the stored object, or nil.
    static ns::Ref<ns::Object> scriptsList();
    // Nil removes the list; anything but a dictionary raises fw::UnsupportedFormatException.
    static void setScriptsList(const ns::Object* list);

    // Whether the user has allowed the program to control Music
    // ("dozoveDararOdazuvazod.appleMusicHasAuthorization"; false when absent).
    static bool appleMusicHasAuthorization();
    static void setAppleMusicHasAuthorization(bool authorized);

private:
    void runScript(const char* key, uint64_t ranBit, uint64_t problemBit);

    uint64_t status_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    tracking::RadioSleepAction bluetooth_;
    tracking::RadioSleepAction wifi_;
    tracking::MusicSleepAction music_;
    tracking::BackgroundTaskSleepAction backgroundTasks_;
    // Scripts report back only while this lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
