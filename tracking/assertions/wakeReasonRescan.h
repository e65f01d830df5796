#pragma once
// Derives the wake reason of every stored sleep again with the current classifier and
// sets it beside the reason stored when the sleep was recorded. Reads only.
#include <QString>

#include <functional>
#include <vector>

namespace fw {
class Database;
}

// The wake-reason classifier: the kernel's wake-reason text and the sleep's captured
// power log give a readable reason (empty when unknown).
using wakeReasonClassifier = std::function<QString(const QString& kernelWakeReason, const QString& log)>;

struct wakeReasonRescanRow {
    QString rowid;           // the sleep's start row in `events`
    QString kernelReason;    // the registry's "Wake Reason" stored with the sleep
    QString storedReason;    // the readable reason stored when the sleep was recorded
    QString derivedReason;   // the reason the classifier gives now
    bool differs = false;    // stored and derived reasons differ, letter case ignored
};

// Every sleep of the history database, oldest first. Sleeps without a session or sleep
// session row are listed with empty texts. A statement the database rejects raises its
// fw::DatabaseException.
std::vector<wakeReasonRescanRow> rescanWakeReasons(fw::Database& database, const wakeReasonClassifier& classify);
