#pragma once
// Uniform type identifiers of files: the program's own document types and the few
// system types it tests for come from a small table, every other type from the
// desktop's MIME database (its identifier is then the MIME type's name).
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace KIV {

// Whether `uti` equals (letter case ignored) or conforms to one of `types`, tried in
// order; false for an empty list.
bool UTTypeConformsTo(const QString& uti, const QStringList& types);

// The type of an existing file (a folder is "public.folder"; a file without a known
// extension is judged by its contents), else the type of its name's extension.
QString UTI(const QFileInfo& file);
// The description of the file's type, or the empty text.
QString UTIDescription(const QFileInfo& file);
// The preferred identifier for an extension; "json", ".json" and "report.json" give the
// same. The empty text when the extension names no known type.
QString UTIForExtension(const QString& extension);

}
