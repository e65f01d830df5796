#pragma once
// The `pmset` stand-in: prints the simulated Mac's assertions and power settings in the
// Mac's formats and changes its settings.
#include "platform/MacState.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace platform {

// Runs `pmset` with `arguments` on the Mac at `root`; returns the exit code.
int runPmset(const QString& root, const QStringList& arguments, QTextStream& out, QTextStream& err);

// `pmset -g assertions` of a state at the Mac's time `now`.
QString assertionsListing(const MacState& state, const QDateTime& now);
// `pmset -g`: the settings in force.
QString currentSettingsListing(const MacState& state);
// `pmset -g custom`: the settings of each power source.
QString customSettingsListing(const MacState& state);

// The preference key that a `pmset` setting name changes ("womp" -> "Wake On LAN");
// empty for a name pmset does not know.
QString preferenceKeyForSetting(const QString& setting);

}
