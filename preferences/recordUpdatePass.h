#pragma once
// Brings the sleeps stored in the live history up to date: the start row of every sleep
// whose settings snapshot (JSON) records a wake the user did not trigger gets flag 2 in
// its options, and every sleep's wake is classified again, its `wakeReasonDiscovered`
// rewritten where the result differs (letter case ignored). No widgets: the window shows
// the count and reloads the history window.
//
// Rows are written one at a time, without a transaction, so what was saved before a
// failure stays saved and a later run does not count it again. The pass yields between
// rows; on the main thread a yield does nothing, so a pass started from a button never
// interleaves with an analysis fiber writing the same database.
#include <QString>

#include <functional>

class nocturoDatabase;

namespace recordUpdatePass {

// Fetched afresh before each query; raises when the history is gone.
using DatabaseSource = std::function<nocturoDatabase&()>;

// Runs both passes and answers how many rows they saved.
qint64 run(const DatabaseSource& database);

// The message box's text for that count: the message, an empty line, the explanation.
QString reportText(qint64 changes);

}
