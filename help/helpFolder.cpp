/*
 * Decides whether a folder can be shown as help and finds its entry page, and finds which pages of
 * a list a content folder lacks, writing them into a "Missing pages" HTML page. checkHelpFolder
 * returns at the first failing test with the dialog's message and explanation. missingPages
 * produces the entries that missingPagesPageText then lists, escaped, between the shared page head
 * and page end.
 */
#include "help/helpFolder.h"

#include "help/helpPages.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVFileNames.h"
#include "kit/KIVInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace help {

// Built once and shared. checkHelpFolder takes the first name here that is a file in the folder,
// so "index.html" wins over "contents.htm" when both exist.
const QStringList& folderIndexPageNames()
{
    static const QStringList names{QStringLiteral("index.html"), QStringLiteral("index.htm"),
                                   QStringLiteral("contents.html"), QStringLiteral("contents.htm")};
    return names;
}

FolderCheck checkHelpFolder(const QString& folder)
{
    FolderCheck check;
    const QFileInfo info(folder);
    const QString name = info.fileName();
    // The tests go in this order, so a path that is not there reads "is not a folder".
    if (!info.isDir()) {
        check.message = name + QStringLiteral(" is not a folder");
        check.explanation = QStringLiteral("Please use folders with KLHelpViewer.showFolder");
        return check;
    }
    if (!info.exists()) {
        check.message = name + QStringLiteral(" doesn't exist");
        check.explanation = QStringLiteral("Please check and try again.");
        return check;
    }
    // A folder that cannot be entered shows nothing either.
    if (!info.isReadable() || !info.isExecutable()) {
        check.message = QStringLiteral("Security error prevents help from being shown");
        check.explanation =
            KIV::infoLocalizedAppName(kit::application()) +
            QStringLiteral(" does not have permission to show the help folder \"") + name + QStringLiteral("\".") +
            QStringLiteral("This may be a simple permissions error on the folder, or it maybe because of the App "
                           "Sandbox or even Apple's") +
            QStringLiteral(" latest round of \"Security\" innovations. Please check with ") +
            KIV::infoPublisherName(kit::application()) + QStringLiteral(" for assistance.");
        return check;
    }
    // A ".help" folder is accepted here without looking for an index page: "Guide.HELP" gives ok
    // and isHelpBook, with an empty indexPageName.
    if (KIV::nameExtension(name).compare(QStringLiteral("help"), Qt::CaseInsensitive) == 0) {
        check.ok = true;
        check.isHelpBook = true;
        return check;
    }
    const QDir dir(folder);
    for (const QString& candidate : folderIndexPageNames()) {
        // QFileInfo follows links, as an alias is resolved.
        if (QFileInfo(dir.filePath(candidate)).isFile()) {
            check.ok = true;
            check.indexPageName = candidate;
            return check;
        }
    }
    // Reached only when none of the four names is a file; the explanation lists them in the order
    // they were tried.
    check.message = QStringLiteral("Can't find an index page for \"") + name + QStringLiteral("\".");
    check.explanation =
        QStringLiteral("Please make sure that there is a page in the root with one of the following names ") +
        folderIndexPageNames().join(QStringLiteral(", "));
    return check;
}

QStringList missingPages(const QString& contentFolder, const QStringList& pages)
{
    const QString name = QFileInfo(contentFolder).fileName();
    QString folderURL = QUrl::fromLocalFile(QFileInfo(contentFolder).absoluteFilePath()).toString();
    if (!folderURL.endsWith(u'/'))
        folderURL += u'/';
    QStringList missing;
    for (const QString& page : pages) {
        const QUrl url(folderURL + page);
        // A page text that does not yield a local file URL gives an empty path and so counts as
        // missing, as does an empty page.
        const QString file = url.isLocalFile() ? url.toLocalFile() : QString();
        if (page.isEmpty() || file.isEmpty() || !QFileInfo::exists(file))
            missing << name + u'/' + page;
    }
    return missing;
}

QString missingPagesPageText(const QString& contentName, bool builtInBook, const QStringList& missing)
{
    QStringList lines;
    // The head's ${title} is filled by plain replacement. The content name and each entry are
    // escaped, while the fixed words go in unchanged.
    lines << QString(kPageHead).replace(QStringLiteral("${title}"), QStringLiteral("Missing pages"));
    lines << QStringLiteral("<h4>Missing pages</h4>");
    lines << QStringLiteral("<p>When checking within subfolder \"") + textPreapreForHTML(contentName) +
                 QStringLiteral("\" of ") +
                 (builtInBook ? QStringLiteral("Built-in help") : QStringLiteral("help folder")) +
                 QStringLiteral("</p><ul>");
    // The entries are file paths, not markup.
    for (const QString& entry : missing)
        lines << QStringLiteral("<li>") + textPreapreForHTML(entry) + QStringLiteral("</li>");
    lines << QStringLiteral("</ul>");
    lines << kPageEnd;
    return lines.join(u'\n');
}

}
