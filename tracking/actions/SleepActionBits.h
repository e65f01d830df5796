#pragma once
// The bits of a sleep's status bit set: what the sleep actions found and did. The option
// bit sets of the two power sources use the same bits to choose the actions.
#include <cstdint>

namespace tracking::sleepBits {

inline constexpr uint64_t kOnBattery = 0x1;
inline constexpr uint64_t kOnPowerAdaptor = 0x2;

inline constexpr uint64_t kBluetoothOn = 0x4;            // on when the sleep began
inline constexpr uint64_t kBluetoothChosen = 0x8;        // switching it off was chosen
inline constexpr uint64_t kBluetoothSwitchedOff = 0x10;  // switched off for the sleep, or that failed
inline constexpr uint64_t kBluetoothSwitchedOn = 0x20;   // found off at wake and switched on again

inline constexpr uint64_t kWifiOn = 0x40;
inline constexpr uint64_t kWifiChosen = 0x80;
inline constexpr uint64_t kWifiSwitchedOff = 0x100;
inline constexpr uint64_t kWifiSwitchedOn = 0x200;

inline constexpr uint64_t kMusicChosen = 0x400;
inline constexpr uint64_t kMusicPauseFailed = 0x800;
inline constexpr uint64_t kMusicPaused = 0x1000;
inline constexpr uint64_t kMusicResumed = 0x2000;

inline constexpr uint64_t kSleepScriptRan = 0x4000;
inline constexpr uint64_t kSleepScriptProblem = 0x8000;
inline constexpr uint64_t kWakeScriptRan = 0x10000;
inline constexpr uint64_t kWakeScriptProblem = 0x20000;

inline constexpr uint64_t kBackgroundTasksChosen = 0x40000;
inline constexpr uint64_t kBackgroundTasksDelayed = 0x80000;
inline constexpr uint64_t kBackgroundTasksReverted = 0x100000;

inline constexpr uint64_t kDiscoverableOn = 0x200000;
inline constexpr uint64_t kDiscoverableSwitchedOff = 0x400000;
inline constexpr uint64_t kDiscoverableSwitchedOn = 0x800000;

}
