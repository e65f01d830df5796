/*
 * Resolves uniform type identifiers from a fixed table first and the MIME database second. Table
 * rows tie identifiers to an extension, a MIME name, a parent and a description.
 * identifierForMimeType maps MIME types back to table identifiers where it can, and otherwise uses
 * the MIME name itself as the identifier. ancestorsOf walks both the table's parent chain and the
 * MIME ancestry to build the set that UTTypeConformsTo searches. An extension found in the table
 * is preferred over the database.
 */
#include "kit/KIVTypeIdentifiers.h"

#include "fw/Text.h"
#include "kit/KIVFileNames.h"

#include <QMimeDatabase>
#include <QSet>

namespace KIV {

namespace {

// One row per type; lookups return the first matching row.
struct TypeInfo {
    const char* identifier;
    const char* extension;    // nullptr: none of its own
    const char* mimeType;     // nullptr: the MIME database does not know it
    const char* conformsTo;   // nullptr: a root type
    const char* description;  // nullptr: the MIME database's comment
};

// The types the program tests for or owns. Identifiers whose MIME type is known tie
// the table to the MIME database's hierarchy, so a MIME type that inherits
// "text/plain" conforms to "public.plain-text" and everything to "public.data".
const TypeInfo kTypes[] = {
    {"public.item", nullptr, nullptr, nullptr, "item"},
    {"public.data", nullptr, "application/octet-stream", "public.item", "data"},
    {"public.folder", nullptr, "inode/directory", "public.item", "folder"},
    {"public.text", nullptr, nullptr, "public.data", "text"},
    {"public.plain-text", "txt", "text/plain", "public.text", nullptr},
    {"public.source-code", nullptr, nullptr, "public.plain-text", "source code"},
    {"public.script", nullptr, nullptr, "public.source-code", "script"},
    {"public.shell-script", "sh", "application/x-shellscript", "public.script", nullptr},
    {"public.json", "json", "application/json", "public.text", nullptr},
    {"public.archive", nullptr, nullptr, "public.data", "archive"},
    {"com.pkware.zip-archive", nullptr, nullptr, "public.archive", "Zip archive"},
    {"public.zip-archive", "zip", "application/zip", "com.pkware.zip-archive", nullptr},
    {"com.apple.installer-package-archive", "pkg", nullptr, "public.archive", "Installer package"},
    {"com.kelvane.nocturo-sleepHistory", "sleepHistory", "application/x-nocturo-sleephistory", "public.data",
     "Nocturo History"},
    {"com.kelvane.nocturo-sleepEvent", "sleepEvent", "application/x-nocturo-sleepevent", "public.data",
     "Nocturo Event Report"},
};

// Linear scan compared with fw::eq; a nullptr means the identifier is not in the table.
const TypeInfo* byIdentifier(const QString& uti)
{
    for (const TypeInfo& t : kTypes)
        if (fw::eq(uti, QLatin1String(t.identifier)))
            return &t;
    return nullptr;
}

const TypeInfo* byExtension(const QString& extension)
{
    for (const TypeInfo& t : kTypes)
        if (t.extension && fw::eq(extension, QLatin1String(t.extension)))
            return &t;
    return nullptr;
}

// Built on first use and shared by every lookup in this file.
QMimeDatabase& mimeDatabase()
{
    static QMimeDatabase db;
    return db;
}

// Aliases count too, so a MIME type reached under another name still maps to its table identifier;
// with no row, a name such as "image/png" becomes the identifier itself.
QString identifierForMimeType(const QMimeType& mime)
{
    for (const TypeInfo& t : kTypes) {
        if (!t.mimeType)
            continue;
        const QLatin1String name(t.mimeType);
        if (mime.name() == name || mime.aliases().contains(name))
            return QLatin1String(t.identifier);
    }
    return mime.name();
}

// A table row without a MIME name yields an invalid type, so "public.text" has no MIME ancestry;
// identifiers missing from the table are tried as MIME names.
QMimeType mimeTypeOf(const QString& uti)
{
    if (const TypeInfo* t = byIdentifier(uti))
        return t->mimeType ? mimeDatabase().mimeTypeForName(QLatin1String(t->mimeType)) : QMimeType();
    return mimeDatabase().mimeTypeForName(uti);
}

// Every identifier `uti` conforms to, through the table and the MIME hierarchy.
QSet<QString> ancestorsOf(const QString& uti)
{
    // The set holds the start type too; checking it before expanding visits each type once and
    // stops any loop between the table and the MIME hierarchy.
    QSet<QString> seen;
    QStringList pending{uti};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        const TypeInfo* t = byIdentifier(current);
        // The table's own spelling is used as the key, so one type reached under two spellings is
        // visited once.
        const QString key = t ? QLatin1String(t->identifier) : current;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (t && t->conformsTo)
            pending << QLatin1String(t->conformsTo);
        // For "public.shell-script" this adds the database's ancestors of
        // "application/x-shellscript", on top of the table chain script, source-code, plain-text,
        // text, data, item.
        const QMimeType mime = mimeTypeOf(key);
        if (mime.isValid())
            for (const QString& parent : mime.allAncestors())
                pending << identifierForMimeType(mimeDatabase().mimeTypeForName(parent));
    }
    return seen;
}

}

bool UTTypeConformsTo(const QString& uti, const QStringList& types)
{
    if (types.isEmpty())
        return false;
    // Computed once for all candidates; since it contains uti itself, a match here also covers
    // equality under the table's spelling.
    const QSet<QString> ancestors = ancestorsOf(uti);
    for (const QString& type : types) {
        if (fw::eq(uti, type))
            return true;
        const TypeInfo* t = byIdentifier(type);
        if (ancestors.contains(t ? QString(QLatin1String(t->identifier)) : type))
            return true;
    }
    return false;
}

QString UTIForExtension(const QString& extension)
{
    // Only the part after the last point is kept, so "report.json" and ".json" both end as "json".
    const QString ext = extension.contains(u'.') ? nameExtension(extension) : extension;
    if (ext.isEmpty())
        return {};
    if (const TypeInfo* t = byExtension(ext))
        return QLatin1String(t->identifier);
    // A made-up file name lets the database match by extension alone; an unknown extension gives
    // its default type, which becomes the empty text.
    const QMimeType mime = mimeDatabase().mimeTypeForFile(QStringLiteral("file.") + ext, QMimeDatabase::MatchExtension);
    return mime.isDefault() ? QString() : identifierForMimeType(mime);
}

QString UTI(const QFileInfo& file)
{
    // A refreshed copy avoids the caller's cached existence and kind, and leaves the caller's
    // object untouched.
    QFileInfo info(file);
    info.refresh();
    if (!info.exists())
        return UTIForExtension(nameExtension(info));
    if (info.isDir())
        return QStringLiteral("public.folder");
    // The table's extensions outrank the contents, so "x.sleepHistory" keeps its own identifier
    // whatever its bytes look like.
    if (const TypeInfo* t = byExtension(nameExtension(info)))
        return QLatin1String(t->identifier);
    // Default matching here weighs both the name and the contents.
    return identifierForMimeType(mimeDatabase().mimeTypeForFile(info));
}

QString UTIDescription(const QFileInfo& file)
{
    const QString uti = UTI(file);
    if (uti.isEmpty())
        return {};
    // The table's description comes first, for example "Zip archive"; rows without one, such as
    // "public.plain-text", fall through to the MIME comment.
    if (const TypeInfo* t = byIdentifier(uti); t && t->description)
        return QString::fromUtf8(t->description);
    const QMimeType mime = mimeTypeOf(uti);
    return mime.isValid() ? mime.comment() : QString();
}

}
