#pragma once
// nocturo-sim: drives the simulated Mac and the Nocturo running on it.
#include "platform/NightPlan.h"

#include <QByteArray>
#include <QStringList>
#include <QTextStream>
#include <QTime>

#include <optional>
#include <variant>
#include <vector>

namespace platform {

// Exit codes: 0 done, 1 failed (message on `err`), 2 bad arguments (usage on `err`).
int runNocturoSim(const QStringList& arguments, QTextStream& out, QTextStream& err);

// One change of the Mac that a command line or a scenario asks for, checked before
// anything runs.
struct SimSetStep {
    QString what;
    QStringList values;
};
struct SimAdvanceStep {
    std::optional<qint64> seconds;
    std::optional<QTime> toTime;
};
using SimStep = std::variant<SimSetStep, SimAdvanceStep, NightPlan>;

// The step of a `set`, `advance` or `sleep` command line; nullopt with a message for
// anything else.
std::optional<SimStep> parseSimStep(const QStringList& arguments, QString* error);

// A scenario's text: {"description": "...", "steps": [["sleep", "--for", "8h"], ...]}.
// Nullopt with a message naming `name` when it is no scenario or a step is refused.
std::optional<std::vector<SimStep>> parseScenario(const QByteArray& json, const QString& name, QString* error);

// Scenario files are read up to this size; larger ones are refused.
constexpr qint64 kMaxScenarioBytes = 4 * 1024 * 1024;

}
