#pragma once
// The rows of the status popover's list of processes that keep the Mac awake, as plain
// functions: which assertions count, one new row per process from the system's listing,
// the process names the simulated Mac knows, and how a row fades out over three
// refreshes without an assertion.
#include "tracking/assertions/sleepPreventer.h"

#include <QMap>
#include <QString>
#include <QVariantList>

namespace assertionRows {

// One of the twelve sleep-preventing assertion types, letter case ignored.
bool isQualifyingType(const QString& type);

// One new row per process ID, in ascending order of the IDs: a process's own first
// qualifying assertion names its row; an assertion taken on behalf of another process
// makes a row for that one (its originalPID the holder), named by its first such
// assertion. Other types are passed over; a missing value reads as empty.
QMap<qint64, sleepPreventerRef> collect(const QMap<qint64, QVariantList>& byProcess);

// proc_name for the simulated Mac: the "Process Name" its listing gives the process as
// a holder of assertions; empty when it holds none. The simulated Mac keeps no other
// process table, and this machine's own processes are not its.
QString processName(const QMap<qint64, QVariantList>& byProcess, qint64 pid);

// What a refresh does to a row already listed.
enum class refresh { unchanged, redraw, remove };
// Its process holds no qualifying assertion: present → faded (redraw), faded once →
// faded twice, faded twice → removed.
refresh missing(sleepPreventer& row);
// Its process holds one again: back to full strength.
refresh found(sleepPreventer& row);

}
