/*
 * A QTextBrowser control that loads only local files inside an access folder and reports each load
 * through its handlers. Link clicks are taken over and pass through followLink. It scrolls for
 * anchors on the shown page, lets CancelLoadHandler veto a load, rejects non-file URLs and calls
 * setSource. doSetSource and loadResource check each page and resource against accessFolder_.
 * pageURL_ holds the shown page without its fragment and is the base for resolving relative links.
 * LoadPage shows HTML text directly and sets showsPageText_, and goThroughHistory raises the load
 * events for history moves.
 */
#include "fw/ui/HtmlView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextDocument>

namespace fw {

namespace {

QString htmlViewFilePath(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).absoluteFilePath();
}

QString htmlViewPageURL(const QUrl& url)
{
    // Dropping the fragment makes two anchors of the same page compare equal.
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

}

HtmlView::HtmlView(QWidget* parent) : QTextBrowser(parent), Control(static_cast<QWidget&>(*this))
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // The original size is kept so that zooming scales from it instead of compounding.
    basePointSize_ = font().pointSizeF();
    // Pages keep clear of the frame, as a browser's body margin keeps them.
    document()->setDocumentMargin(12);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { followLink(url); });
}

bool HtmlView::insideAccessFolder(const QString& path) const
{
    // With no access folder every file is refused.
    if (accessFolder_.isEmpty())
        return false;
    // Canonical paths resolve symbolic links and "..", and are empty for files that do not exist,
    // which are then refused.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(accessFolder_).canonicalFilePath();
    if (canonical.isEmpty() || root.isEmpty())
        return false;
    // Requiring the slash keeps a sibling such as "/docs-old" from passing as inside "/docs".
    return canonical == root || canonical.startsWith(root + u'/');
}

void HtmlView::followLink(const QUrl& link)
{
    QUrl url = link;
    if (url.isRelative()) {
        if (url.path().isEmpty() && url.hasFragment()) {
            // An anchor of the shown page scrolls without a load.
            scrollToAnchor(url.fragment());
            return;
        }
        // Relative links resolve against the shown page's URL.
        url = QUrl(pageURL_).resolved(url);
    }
    const QString text = url.toString(QUrl::FullyEncoded);
    if (CancelLoadHandler && CancelLoadHandler(text))
        return;
    if (!url.isLocalFile()) {
        if (ErrorHandler)
            ErrorHandler(kErrorUnsupportedURL, QStringLiteral("unsupported URL"));
        return;
    }
    // A full URL naming the shown page with an anchor scrolls instead of reloading.
    if (htmlViewPageURL(url) == pageURL_ && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    setSource(url);
}

void HtmlView::loadFileWithAccessToFolder(const QString& file, const QString& fragment, const QString& folder)
{
    // Set before setSource because doSetSource checks the file against it.
    accessFolder_ = folder;
    // The fragment is set apart: fromLocalFile would take a "#" for part of the name.
    QUrl url = QUrl::fromLocalFile(file);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    const QString text = url.toString(QUrl::FullyEncoded);
    if (CancelLoadHandler && CancelLoadHandler(text))
        return;
    setSource(url);
}

void HtmlView::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    // DocumentBeginHandler is raised even for loads that are then refused with an error.
    const QString url = htmlViewPageURL(name);
    if (DocumentBeginHandler)
        DocumentBeginHandler(name.toString(QUrl::FullyEncoded));
    const QString path = htmlViewFilePath(name);
    if (!name.isLocalFile() || !QFileInfo(path).isFile() || !insideAccessFolder(path)) {
        if (ErrorHandler)
            ErrorHandler(kErrorFileDoesNotExist, QStringLiteral("The requested URL was not found on this server."));
        return;
    }
    // pageURL_ changes only once the file has passed the checks.
    pageURL_ = url;
    QTextBrowser::doSetSource(name, type);
    finishLoad(name);
}

void HtmlView::finishLoad(const QUrl& name)
{
    showsPageText_ = false;
    if (TitleChangedHandler)
        TitleChangedHandler(documentTitle());
    if (DocumentCompleteHandler)
        DocumentCompleteHandler(name.toString(QUrl::FullyEncoded));
}

void HtmlView::GoBack()
{
    // The history's current page is still the one under the page text; reloading it
    // passes doSetSource, which raises the load's events and leaves the history alone.
    if (showsTextOverHistory())
        reload();
    else
        goThroughHistory(-1);
}

// The browser's history moves without passing doSetSource, so the load's events are
// raised here.
void HtmlView::goThroughHistory(int step)
{
    // An empty URL means there is no page in that direction, and no events are raised.
    const QUrl target = historyUrl(step);
    if (target.isEmpty())
        return;
    if (DocumentBeginHandler)
        DocumentBeginHandler(target.toString(QUrl::FullyEncoded));
    // Set before moving, so resources of the target page resolve against it.
    pageURL_ = htmlViewPageURL(target);
    if (step < 0)
        backward();
    else
        forward();
    finishLoad(target);
}

void HtmlView::LoadPage(const QString& html, const QString& baseFile)
{
    const QUrl base = QUrl::fromLocalFile(baseFile);
    const QString url = htmlViewPageURL(base);
    if (DocumentBeginHandler)
        DocumentBeginHandler(url);
    pageURL_ = url;
    pageSource_ = html;
    document()->setMetaInformation(QTextDocument::DocumentUrl, url);
    document()->setBaseUrl(base);
    // setHtml is not a source change, so the title and completion events are raised here.
    setHtml(html);
    showsPageText_ = true;
    if (TitleChangedHandler)
        TitleChangedHandler(documentTitle());
    if (DocumentCompleteHandler)
        DocumentCompleteHandler(url);
}

QVariant HtmlView::loadResource(int type, const QUrl& name)
{
    QUrl url = name;
    // Resources that are not local files, lie outside the access folder or cannot be read yield an
    // empty QVariant.
    if (url.isRelative())
        url = QUrl(pageURL_).resolved(url);
    if (!url.isLocalFile())
        return {};
    const QString path = htmlViewFilePath(url);
    if (!insideAccessFolder(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // Loading an HTML resource also records its text and URL as the shown page.
    if (type == QTextDocument::HtmlResource) {
        pageSource_ = QString::fromUtf8(data);
        pageURL_ = htmlViewPageURL(url);
        return pageSource_;
    }
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(data);
    return data;
}

void HtmlView::setPageZoom(double zoom)
{
    pageZoom_ = zoom;
    QFont f = font();
    // Example: a base size of 10 at zoom 1.5 gives 15 points.
    f.setPointSizeF(basePointSize_ * zoom);
    setFont(f);
}

}
