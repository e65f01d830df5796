/*
 * Splits names at their last point and shortens paths by text replacement. The QFileInfo overloads
 * hand only the item's last path component to the string versions.
 */
#include "kit/KIVFileNames.h"

#include "fw/Text.h"

#include <QDir>

namespace KIV {

QString nameExtension(const QString& name)
{
    const qsizetype point = name.lastIndexOf(u'.');
    return point < 0 ? QString() : name.mid(point + 1);
}

QString nameWithoutExtension(const QString& name)
{
    const qsizetype point = name.lastIndexOf(u'.');
    return point < 0 ? name : name.left(point);
}

QString nameExtension(const QFileInfo& file)
{
    return nameExtension(file.fileName());
}

QString nameWithoutExtension(const QFileInfo& file)
{
    return nameWithoutExtension(file.fileName());
}

ns::Ref<ns::URL> NSURL(const QFileInfo& file)
{
    return ns::URL::fileURLWithPath(file.absoluteFilePath(), file.isDir());
}

QString shortpath(const QString& path)
{
    // The home path is read once per process, so a later change to it is not seen.
    static const QString home = QDir::homePath();
    return fw::Replace(path, home, QStringLiteral("~"));
}

QString pathRemoveAncestors(const QString& path, const QString& ancestor)
{
    const qsizetype length = fw::Len(ancestor);
    // The leading part is compared with fw::eq over exactly the ancestor's length.
    if (fw::eq(fw::Left(path, length), ancestor))
        return fw::Mid(path, length + 1);
    return path;
}

}
