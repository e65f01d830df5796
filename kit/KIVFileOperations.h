#pragma once
// File operations beyond what a file item offers: the Trash, hard links, deletion of
// whole folders, extended attributes and the execute permission. Operations that can
// fail in expected ways return false or nothing and write the reason into `errorText`
// (only on failure).
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <optional>

namespace KIV {

// Moves the file or folder to the desktop's Trash and returns where it landed there.
// When the Trash refuses, the file manager is asked through AppleScript; a script that
// reports success while the item stayed where it was gives "Operation aborted".
std::optional<QFileInfo> moveToTrash(const QFileInfo& file, QString& errorText);
// The AppleScript that asks the file manager to move the item to the Trash.
QString moveToTrashScript(const QString& path, const QString& applicationName);

// Gives `existing` the second name `link`, which must not exist yet.
bool createHardLink(const QFileInfo& link, const QFileInfo& existing, QString& errorText);

// Deletes the file, or the folder with everything in it.
bool deleteViaNSWorkspace(const QFileInfo& file, QString& errorText);

// Extended attributes by the program's names ("com.kelvane.writableTest"), kept as the
// file system's user attributes ("user.com.kelvane.writableTest"). The size question
// follows a symbolic link, the write does not. After a failed write errno still holds
// the write's own error, for the file error explanation that reads it.
bool xattrSet(const QString& path, const QString& name, const QByteArray& data);
// The attribute's bytes; nothing when it is missing, empty or vanishes while read.
std::optional<QByteArray> xattrGet(const QString& path, const QString& name);
// The name under which the file system keeps one of the program's attributes.
QByteArray xattrSystemName(const QString& name);

// Whether this process may execute the file; false when it does not exist.
bool isExecutable(const QFileInfo& file);

}
