#pragma once
// File operations beyond what a file item offers: hard links, deletion of
// whole folders, extended attributes and the execute permission. Operations that can
// fail in expected ways return false or nothing and write the reason into `errorText`
// (only on failure).
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <optional>

namespace KIV {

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
