/*
 * Opens help pages either through a handler the application installs or, when none is set, as a
 * local file in the desktop's viewer. setPageHandler stores the handler in one function-local
 * static that showPage reads on every call, so a handler set at any time takes over from the next
 * call on.
 */
#include "help/helpBook.h"

#include "bridge/nsSystem.h"
#include "kit/KIVSystem.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace help {

QString bookFolder()
{
    return ns::Bundle::mainBundle()->resourcePath() + QStringLiteral("/Nocturo Help.help/Contents/Resources/en.lproj");
}

namespace {

// Function-local, so the handler exists on first use from any caller; it stays empty until
// setPageHandler is called.
std::function<bool(const QString&)>& pageHandler()
{
    static std::function<bool(const QString&)> handler;
    return handler;
}

}

void setPageHandler(std::function<bool(const QString& relativePath)> handler)
{
    pageHandler() = std::move(handler);
}

bool showPage(const QString& relativePath)
{
    if (pageHandler())
        return pageHandler()(relativePath);
    // Only the part before the first "#" names the file, and the rest becomes the URL fragment:
    // "a.html#b" opens a.html at anchor b.
    const qsizetype hash = relativePath.indexOf(u'#');
    const QString page = hash < 0 ? relativePath : relativePath.left(hash);
    const QString file = bookFolder() + u'/' + page;
    if (page.isEmpty() || !QFileInfo(file).isFile()) {
        KIV::log(QStringLiteral("help.showPage no help page \"") + relativePath + QStringLiteral("\"."));
        return false;
    }
    QUrl url = QUrl::fromLocalFile(file);
    if (hash >= 0)
        url.setFragment(relativePath.mid(hash + 1));
    if (!QDesktopServices::openUrl(url)) {
        KIV::log(QStringLiteral("help.showPage unable to show \"") + relativePath + QStringLiteral("\"."));
        return false;
    }
    return true;
}

}
