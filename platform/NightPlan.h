#pragma once
// One night of the simulated Mac, as `nocturo-sim sleep` describes it: how long the Mac
// sleeps, its dark wakes and how it wakes. It gives the power daemon's lines for the
// night and the state the Mac wakes with.
#include "platform/MacState.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

struct DarkWakeStep {
    qint64 atSeconds = 0;      // from the start of the sleep
    qint64 lengthSeconds = 0;
    QString reason;
};

struct NightPlan {
    qint64 durationSeconds = 0;
    std::vector<DarkWakeStep> darkWakes;   // in time order
    QString wakeReason = QStringLiteral("EC.LidOpen");
    QString wakeType;
    QString sleepReason = QStringLiteral("Clamshell Sleep");
    int batteryDrop = 0;                   // percent over the whole night
    bool userWake = true;
    bool thermal = false;
    bool slept = true;                     // false: the Mac never fell asleep
    qint64 holdSeconds = 0;                // real time between the night and its wake

    // Reads the arguments of the `sleep` verb (everything after "sleep"); nullopt with a
    // message for arguments that do not describe a possible night.
    static std::optional<NightPlan> fromArguments(const QStringList& arguments, QString* error);

    // The battery charge `seconds` into the night when it started at `startCharge`.
    int chargeAt(qint64 seconds, int startCharge) const;

    // The daemon's lines for a night that starts at `start`, with the battery at
    // `startCharge` (nullopt on a Mac without one), from the daemon with process ID `pid`.
    QStringList powerdLines(const QDateTime& start, std::optional<int> startCharge, qint64 pid) const;

    // What the Mac records as it goes to sleep: the sleep reason and the closed lid.
    void applySleep(MacState& state) const;
    // What it records at wake: the clock moved on, the registry's wake reason, wake type
    // and user-triggered flag, the lid opened and the battery's charge. False, with a
    // message and nothing changed, when the clock cannot move that far.
    bool applyWake(MacState& state, std::optional<int> startCharge, QString* error = nullptr) const;
};

}
