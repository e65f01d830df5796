#pragma once
// A plain folder of HTML pages shown as help, without widgets: whether it can be shown
// and why not, its index page, and the maintenance check for the pages the program opens.
#include <QString>
#include <QStringList>

namespace help {

// The names an index page may have, in the order they are tried.
const QStringList& folderIndexPageNames();

// Why a folder cannot be shown as help, in the words of the error dialog; ok when it can.
// A folder with the extension "help" (any letter case) is a help book and has no index
// page to find here; indexPageName is then empty.
struct FolderCheck {
    bool ok = false;
    bool isHelpBook = false;
    QString indexPageName;
    QString message;
    QString explanation;
};
FolderCheck checkHelpFolder(const QString& folder);

// The pages (paths relative to contentFolder, "/" between folders) that are not there,
// each as the content folder's name, "/" and the page path, in the order given.
QStringList missingPages(const QString& contentFolder, const QStringList& pages);

// The "Missing pages" page for the entries of missingPages; builtInBook names the kind of
// help it looked in.
QString missingPagesPageText(const QString& contentName, bool builtInBook, const QStringList& missing);

}
