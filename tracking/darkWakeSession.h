#pragma once
// One stretch of a sleep in which the Mac was awake, as the power log parser found it,
// stored in the history: an `events` row of type 5 (its value the start reason, its
// session UUID the stretch's own) and a `sessions` row of its own whose log column
// locates the stretch's lines in the containing sleep's captured log.
#include "tracking/powerLogParser.h"

#include <QString>

class sleepTrackerDatabase;

class darkWakeSession {
public:
    darkWakeSession(sleepTrackerDatabase& tracker, darkWakeStretch stretch);

    const darkWakeStretch& stretch() const { return stretch_; }
    // 1 when the stretch ended in a thermal emergency, else 0.
    qint64 options() const;
    // The containing sleep's UUID, a tab, the first line's number, a tab, the last one's.
    QString logLocator() const;

    // Writes the event row, then the sessions row. A failed event row is ignored; a
    // database error on the sessions row is logged and swallowed. A stretch is stored
    // once; later calls do nothing. A stretch without an end date keeps its end columns
    // empty. False when either row could not be written.
    bool store();

private:
    sleepTrackerDatabase& tracker_;
    darkWakeStretch stretch_;
    bool stored_ = false;
};
