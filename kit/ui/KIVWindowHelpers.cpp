/*
 * Window helpers that tie a window to a native document and keep the recent documents list. A
 * DocumentLink child object holds a retained document for as long as the window lives and is found
 * again by its object name. setNSDocument replaces that link and gives the window a new identifier
 * whenever the document changes. The recent list lives in the standard user defaults;
 * noteRecentDocument and clearRecentDocuments write it through storeRecentDocuments, which then
 * calls every listener registered with onRecentDocumentsChanged. Paths are compared only after
 * being made absolute and cleaned.
 */
#include "kit/ui/KIVWindowHelpers.h"

#include "bridge/nsUserDefaults.h"
#include "fw/Scheduler.h"
#include "fw/UserDefaults.h"
#include "fw/ui/Window.h"
#include "kit/ui/KIVDrawing.h"

#include <QDir>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <vector>

namespace KIV {

namespace {

constexpr char kRecentDocumentsKey[] = "NSRecentDocuments";
constexpr int kRecentDocumentsLimit = 10;
constexpr char kWindowIdentifierProperty[] = "NSWindowIdentifier";

// Holds a window's document for as long as the window lives.
class DocumentLink : public QObject {
public:
    // A child of the window, so it and its reference to the document go when the window is
    // deleted.
    DocumentLink(QWidget& window, ns::Ref<ns::Document> document)
        : QObject(&window), document_(std::move(document))
    {
        setObjectName(QStringLiteral("KIV.NSDocument"));
    }
    ns::Document* document() const { return document_.get(); }

private:
    ns::Ref<ns::Document> document_;
};

DocumentLink* documentLinkOf(const QWidget& window)
{
    // Searches direct children only, so a link belonging to a child window is never taken for this
    // window's.
    return window.findChild<DocumentLink*>(QStringLiteral("KIV.NSDocument"), Qt::FindDirectChildrenOnly);
}

QString comparablePath(const QString& path)
{
    // Absolute and without "." or ".." parts, so "docs/../a.txt" and "a.txt" from the same working
    // folder compare equal; symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::vector<std::function<void()>>& recentDocumentsListeners()
{
    // Listeners are kept for the life of the process; none is ever removed.
    static std::vector<std::function<void()>> listeners;
    return listeners;
}

void storeRecentDocuments(const QStringList& paths)
{
    ns::UserDefaults::standardUserDefaults()->store().setObject(QVariant(paths), QLatin1String(kRecentDocumentsKey));
    // Listeners run synchronously after the new list is stored, so recentDocumentPaths already
    // answers the new list inside them.
    for (const auto& listener : recentDocumentsListeners())
        listener();
}

}

void showWhenReady(QWidget& window)
{
    bool hasChildWindow = false;
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        hasChildWindow = hasChildWindow || (child->isWindow() && child->isVisible());
    // Hiding the window would also hide its visible child windows (a sheet), so in that case it is
    // only shown.
    if (hasChildWindow) {
        if (!window.isVisible())
            window.show();
        return;
    }
    window.hide();
    QPointer<QWidget> target(&window);
    // The QPointer makes the delayed call do nothing if the window was deleted during the wait.
    fw::CallLater(1, &window, [target] {
        if (!target)
            return;
        target->show();
        NSView_invalidate(*target);
    });
}

void smoothResize(QWidget& window, double width, double height, bool display)
{
    Q_UNUSED(display);
    const QRect before = window.geometry();
    // A width or height of 0 or less keeps the current one; left and top stay, so the window grows
    // or shrinks downward and to the right.
    const int newWidth = width > 0 ? int(width) : before.width();
    const int newHeight = height > 0 ? int(height) : before.height();
    window.setGeometry(before.left(), before.top(), newWidth, newHeight);
    window.update();
}

double NSWIndow_chromeHeight(const QWidget& window)
{
    // Frame height minus client height is the title bar.
    double chrome = window.frameGeometry().height() - window.geometry().height();
    if (const auto* framework = qobject_cast<const fw::Window*>(&window))
        chrome += framework->contentOrigin().y();
    return chrome;
}

std::optional<QFileInfo> representedFolderitem(const QWidget& window)
{
    if (window.windowFilePath().isEmpty())
        return std::nullopt;
    return QFileInfo(window.windowFilePath());
}

ns::Ref<ns::Document> NSDocumentCreateFromFolderItem(const std::optional<QFileInfo>& file)
{
    if (!file || file->filePath().isEmpty())
        return nullptr;
    auto document = ns::make<ns::Document>();
    document->setFileURL(ns::URL::fileURLWithPath(file->absoluteFilePath()).get());
    return document;
}

void setNSDocument(QWidget& window, ns::Document* document)
{
    DocumentLink* link = documentLinkOf(window);
    // The link and the identifier are replaced only when the document differs; setting the same
    // one again just refreshes the path and title. A null document removes the link and leaves the
    // title and path as they were.
    if (!link || link->document() != document) {
        delete link;
        if (document)
            new DocumentLink(window, ns::Ref<ns::Document>::retained(document));
        window.setProperty(kWindowIdentifierProperty, QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    if (!document)
        return;
    if (const ns::Ref<ns::URL> url = document->fileURL())
        window.setWindowFilePath(url->path());
    window.setWindowTitle(document->displayName());
}

ns::Document* NSDocument(const QWidget& window)
{
    const DocumentLink* link = documentLinkOf(window);
    return link ? link->document() : nullptr;
}

void NSDocumentAddToRecentItems(const ns::Document* document)
{
    if (!document)
        return;
    if (const ns::Ref<ns::URL> url = document->fileURL())
        noteRecentDocument(url->path());
}

fw::Window* findWindowForFile(const kit::ApplicationInfo& app, const QFileInfo& file)
{
    Q_UNUSED(app);
    const QString wanted = comparablePath(file.filePath());
    for (fw::Window* window : fw::Window::openWindows()) {
        QString path;
        if (const ns::Document* document = NSDocument(*window)) {
            if (const ns::Ref<ns::URL> url = document->fileURL())
                path = url->path();
        } else {
            path = window->windowFilePath();
        }
        if (!path.isEmpty() && comparablePath(path) == wanted)
            return window;
    }
    return nullptr;
}

QStringList recentDocumentPaths()
{
    QStringList paths;
    const QVariantList stored =
        ns::UserDefaults::standardUserDefaults()->store().arrayForKey(QLatin1String(kRecentDocumentsKey));
    for (const QVariant& value : stored) {
        // Entries that are not non-empty strings are dropped.
        if (value.userType() == QMetaType::QString && !value.toString().isEmpty())
            paths << value.toString();
    }
    return paths;
}

void noteRecentDocument(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString added = comparablePath(path);
    QStringList paths = recentDocumentPaths();
    // Moving an existing entry to the front keeps each path once: noting b in [a, b, c] gives [b,
    // a, c]. An eleventh path drops the oldest.
    paths.removeAll(added);
    paths.prepend(added);
    while (paths.size() > kRecentDocumentsLimit)
        paths.removeLast();
    storeRecentDocuments(paths);
}

void clearRecentDocuments()
{
    storeRecentDocuments({});
}

void onRecentDocumentsChanged(std::function<void()> listener)
{
    recentDocumentsListeners().push_back(std::move(listener));
}

}
