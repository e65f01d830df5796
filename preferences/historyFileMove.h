#pragma once
// Moves a closed history file to the backup place the user chose, losing it on no path:
// a rename when both lie on one file system; otherwise a copy into a temporary file in
// the chosen folder, flushed to the disk and renamed into place, and only then is the
// original removed. A file already at the chosen place is replaced (the save panel has
// asked). On failure the original stays where it was, whole, and nothing is left behind
// at the chosen place.
#include <QString>

#include <functional>

namespace historyFileMove {

// True when moved; false with the reason in `error`.
bool move(const QString& from, const QString& to, QString& error);

// The files SQLite keeps beside a database while it is open or after a crash; a history
// that still has one is not closed and must not move.
QString leftoverCompanion(const QString& database);

// Renames on one file system, as rename(2): false with errno set. Tests replace it to
// make a rename fail as it would across file systems or on a full disk.
using Renamer = std::function<bool(const QString& from, const QString& to)>;
void setRenamerForTesting(Renamer renamer);

}
