/*
 * Describes the file types the program knows as function-local statics, each with a display name,
 * extensions, MIME types and identifiers. It turns one type, or a set built with operator+, into a
 * Qt file-dialog filter string, and recognises a file's type from its extension. typeOfFile tries
 * the four known types in a fixed order and returns the first match.
 */
#include "kit/FileTypeGroup1.h"

namespace FileTypeGroup1 {

namespace {

QString extensionWithoutPoint(const QString& extension)
{
    // Extensions may be listed with or without a leading point; ZipFile lists ".zip" with one.
    return extension.startsWith(u'.') ? extension.mid(1) : extension;
}

const std::vector<const FileType*>& allFileTypes()
{
    // The order matters, because typeOfFile returns the first type that matches.
    static const std::vector<const FileType*> types{&sleepHistory(), &sleepEvent(), &ShellScript(), &ZipFile()};
    return types;
}

}

QStringList FileType::patterns() const
{
    QStringList result;
    for (const QString& extension : extensions)
        result << QStringLiteral("*.") + extensionWithoutPoint(extension);
    return result;
}

QString FileType::filter() const
{
    // For example "Shell Script (*.sh)".
    return displayName + QStringLiteral(" (") + patterns().join(u' ') + u')';
}

bool FileType::matches(const QFileInfo& file) const
{
    const QString fileName = file.fileName();
    for (const QString& extension : extensions) {
        const QString suffix = u'.' + extensionWithoutPoint(extension);
        // The name must be longer than the suffix, so a file named just ".zip" does not match. The
        // comparison ignores case, so "A.ZIP" matches.
        if (fileName.size() > suffix.size() && fileName.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString FileTypeSet::filter() const
{
    // A single type gives its own filter. Types A (*.a) and B (*.b) give "A, B (*.a *.b);;A
    // (*.a);;B (*.b)": a combined entry first, then one entry per type.
    if (types_.size() == 1)
        return types_.front().filter();
    QStringList names;
    QStringList patterns;
    QStringList each;
    for (const FileType& type : types_) {
        names << type.displayName;
        patterns << type.patterns();
        each << type.filter();
    }
    // An empty set gives an empty filter.
    if (types_.empty())
        return {};
    return names.join(QStringLiteral(", ")) + QStringLiteral(" (") + patterns.join(u' ') + QStringLiteral(");;")
        + each.join(QStringLiteral(";;"));
}

FileTypeSet operator+(const FileType& a, const FileType& b)
{
    return FileTypeSet({a, b});
}

FileTypeSet operator+(FileTypeSet set, const FileType& type)
{
    // Works on a copy and returns a new set; adding a type that is already present adds it again.
    std::vector<FileType> types = set.types();
    types.push_back(type);
    return FileTypeSet(std::move(types));
}

const FileType& sleepHistory()
{
    static const FileType type{
        QStringLiteral("sleepHistory"),
        QStringLiteral("Nocturo History"),
        {QStringLiteral("sleepHistory")},
        {QStringLiteral("application/x-nocturo-sleephistory")},
        QStringLiteral("com.kelvane.nocturo-sleepHistory"),
        QStringLiteral("public.data"),
        false,
    };
    return type;
}

const FileType& sleepEvent()
{
    static const FileType type{
        QStringLiteral("sleepEvent"),
        QStringLiteral("Nocturo Event Report"),
        {QStringLiteral("sleepEvent")},
        {QStringLiteral("application/x-nocturo-sleepevent")},
        QStringLiteral("com.kelvane.nocturo-sleepEvent"),
        QStringLiteral("public.data"),
        false,
    };
    return type;
}

const FileType& ShellScript()
{
    static const FileType type{
        QStringLiteral("ShellScript"),
        QStringLiteral("Shell Script"),
        {QStringLiteral("sh")},
        {QStringLiteral("application/x-shellscript")},
        QStringLiteral("public.shell-script"),
        QStringLiteral("public.script"),
        true,
    };
    return type;
}

const FileType& ZipFile()
{
    static const FileType type{
        QStringLiteral("ZipFile"),
        QStringLiteral("Zip Archive"),
        {QStringLiteral(".zip")},
        {QStringLiteral("application/zip"), QStringLiteral("application/x-zip-compressed")},
        QStringLiteral("public.zip-archive"),
        QStringLiteral("com.pkware.zip-archive"),
        false,
    };
    return type;
}

FileTypeSet documentTypes()
{
    // The two document types, in this order, which is also the order of their filter entries.
    return sleepHistory() + sleepEvent();
}

const FileType* typeOfFile(const QFileInfo& file)
{
    // Returns nullptr when no known extension matches.
    for (const FileType* type : allFileTypes())
        if (type->matches(file))
            return type;
    return nullptr;
}

}
