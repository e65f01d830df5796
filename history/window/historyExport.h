#pragma once
// Exporting the live history: a Zip archive holding the history under the chosen name,
// or a plain copy of the history file. Both are made from a snapshot that one read
// transaction takes, so an export never holds half of a write that is going on.
#include "fw/Date.h"

#include <QString>

class QWidget;

namespace historyExport {

enum class exportKind { zipArchive, plainCopy };

// What went wrong, in the engine's terms: SQLite's or libzip's error number, or errno.
struct exportError {
    int number = 0;
    QString message;
};

struct exportResult {
    bool ok = true;
    exportError error;
};

// "<computer> - <abbreviated date> at <short time>.zip" with ":", "/" and "\" made "-".
QString suggestedName(const QString& computerName, const fw::Date& now);

// A destination whose type is a Zip archive (an existing file's type, or its name's)
// gets an archive; any other gets a copy.
exportKind kindFor(const QString& destination);

// The name the history has inside the archive: the destination's name without its
// extension, with the history file's extension.
QString archiveEntryName(const QString& destination);

// Writes the archive or the copy of the history file at `liveDatabaseFile` to
// `destination`, replacing an existing file there. The destination appears complete or
// not at all; on failure an existing destination is left as it was.
exportResult exportHistory(const QString& liveDatabaseFile, const QString& destination, exportKind kind);

// The window's export command: asks for the destination with a save panel (a sheet of
// `window`), exports, reports a failure in the error dialog and reveals the result.
// False when the user cancelled, true in every other case.
bool runExport(QWidget* window, const QString& liveDatabaseFile);

}
