#pragma once
// Opening a history file as a document: the file is connected read-only, checked to be a
// history of this program, and what it records about its Mac and its data version is
// read. The window then loads its period from the database this hands over.
#include "fw/Database.h"
#include "tracking/nocturoDatabase.h"

#include <QString>

#include <memory>

namespace historyFileOpening {

// The error text when the file cannot be connected to (it does not exist).
inline const QString kUnableToConnect = QStringLiteral("Unable to connect to this database file");

struct openedHistory {
    // Connected read-only; dataVersion holds the file's "PRAGMA user_version".
    std::unique_ptr<nocturoDatabase> database;
    // Whether the file has a configuration row; the two values below come from its
    // newest one and keep their defaults without it.
    bool hasConfiguration = false;
    bool hasBattery = false;
    QString overview;
};

// Opens the file. On failure the result holds no database and `errorText` the reason
// (kUnableToConnect, or errorText of the database error); on
// success `errorText` is left as it was. The file itself is never written: no schema
// upgrade, no clean-up, no journal.
openedHistory open(const QString& path, QString& errorText);

// The error text of a database error while opening or loading a history file: its
// number, a blank and its message, after "Failed to read file: " for an I/O error.
QString errorText(const fw::DatabaseException& error);

}
