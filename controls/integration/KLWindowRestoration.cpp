/*
 * Reads and writes the window restoration file and reopens its windows at launch. The constructor
 * runs reopen, which asks the user first when Alt is held, reads the JSON from the support folder
 * and walks its entries from last to first. Document entries are parked in storedWindowData under
 * their URL path and handed to the application's OpenDocument, while other entries get a window
 * from the factory. restoreWindowData later applies each parked entry once, when the document's
 * window appears. AutoSave writes the windows in the activation order that
 * RestorationActivationOrder tracks through an application-wide event filter, and the window list,
 * screens and Alt key each go through a static override that tests may set.
 */
#include "controls/integration/KLWindowRestoration.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/Log.h"
#include "bridge/nsObject.h"
#include "controls/integration/KLRestorableWindow.h"
#include "fw/DialogRequest.h"
#include "fw/ui/Application.h"
#include "fw/ui/Window.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVAtomicSave.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVFolders.h"
#include "kit/ui/KIVWindowHelpers.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// Remembers the order in which windows were last active, most recent first.
class RestorationActivationOrder : public QObject {
public:
    // Made on first use and never deleted. Installing the filter on the application object lets it
    // see the WindowActivate of every window, so a QCoreApplication must exist before the first
    // call.
    static RestorationActivationOrder& instance()
    {
        static RestorationActivationOrder* order = [] {
            auto* created = new RestorationActivationOrder;
            QCoreApplication::instance()->installEventFilter(created);
            return created;
        }();
        return *order;
    }

    // Windows seen activated come first, newest first, skipping any destroyed (null QPointer) or
    // no longer in openWindows; open windows never activated follow in openWindows order. Example:
    // recent_ [B, A] and open [A, B, C] give [B, A, C].
    QList<fw::Window*> frontToBack() const
    {
        const QList<fw::Window*> open = fw::Window::openWindows();
        QList<fw::Window*> ordered;
        for (const QPointer<fw::Window>& window : recent_) {
            if (window && open.contains(window.data()))
                ordered.append(window.data());
        }
        for (fw::Window* window : open) {
            if (!ordered.contains(window))
                ordered.append(window);
        }
        return ordered;
    }

    // Returns false so the event still reaches the window. On activation the window moves to the
    // front and entries of destroyed windows are dropped, so recent_ holds each live window at
    // most once.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            if (auto* window = qobject_cast<fw::Window*>(watched)) {
                recent_.removeAll(QPointer<fw::Window>(window));
                recent_.removeAll(QPointer<fw::Window>());
                recent_.prepend(window);
            }
        }
        return false;
    }

private:
    // Most recent first; a QPointer becomes null when its window is destroyed.
    QList<QPointer<fw::Window>> recent_;
};

// Each override is a function-local static that exists from first use; an empty function means the
// real source is used.
std::function<QList<fw::Window*>()>& restorationWindowListOverride()
{
    static std::function<QList<fw::Window*>()> list;
    return list;
}

std::function<QList<KLWindowRestoration::ScreenArea>()>& restorationScreensOverride()
{
    static std::function<QList<KLWindowRestoration::ScreenArea>()> screens;
    return screens;
}

std::function<bool()>& restorationOptionKeyOverride()
{
    static std::function<bool()> down;
    return down;
}

bool restorationOptionKeyDown()
{
    if (restorationOptionKeyOverride())
        return restorationOptionKeyOverride()();
    // Qt reports the Option key on macOS as AltModifier.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

// The support folder, or nil when the system has none. Asked afresh: the kit keeps the
// folder's file information from before it made the folder.
QFileInfo restorationSupportFolder()
{
    // The kit signals a missing folder with NilObjectException, which becomes the empty QFileInfo
    // that callers test through filePath().isEmpty().
    try {
        const QFileInfo folder = KIV::folderAppSupport(kit::application());
        return folder.filePath().isEmpty() ? QFileInfo() : QFileInfo(folder.absoluteFilePath());
    } catch (const ns::NilObjectException&) {
        return {};
    }
}

// The four numbers of a "dimensions" text, each truncated; none unless the text starts
// with four decimal numbers of a sensible size.
std::optional<QRect> parsedDimensions(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(' '));
    if (fields.size() < 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double value = fields[i].toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::abs(value) > 1e7)
            return std::nullopt;
        values[i] = static_cast<int>(std::trunc(value));
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

// The file a "fileURL" text names; nil for anything but a file URL.
std::optional<QFileInfo> restorationFileOfURL(const QString& text)
{
    // StrictMode refuses malformed text rather than patching it up, and a valid URL of another
    // scheme fails isLocalFile. The file need not exist here; callers check that.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty())
        return std::nullopt;
    return QFileInfo(url.toLocalFile());
}

}

// Touching the activation tracker installs its event filter, so activations from here on are
// recorded for the next AutoSave.
KLWindowRestoration::KLWindowRestoration(WindowFactory windowByClassIdentifier)
    : windowByClassIdentifier_(std::move(windowByClassIdentifier))
{
    RestorationActivationOrder::instance();
    reopen();
}

bool KLWindowRestoration::IsEventImplemented(const QString& eventName) const
{
    // True only when a factory was given; an empty std::function counts as not implemented.
    return eventName == QLatin1String("windowByClassIdentifier") && bool(windowByClassIdentifier_);
}

fw::Window* KLWindowRestoration::windowByClassIdentifier(const QString& classIdentifier)
{
    return windowByClassIdentifier_ ? windowByClassIdentifier_(classIdentifier) : nullptr;
}

// Checks run in order: an Alt-key question the user can decline, then the support folder (an error
// when it can't be had, silence when it doesn't exist yet), then the file, a symbolic link being
// replaced by its target. Unreadable data, or a top level that is neither object nor array, is
// reported to the user.
void KLWindowRestoration::reopen()
{
    if (restorationOptionKeyDown()) {
        fw::DialogRequest question;
        question.message =
            QStringLiteral("Would you like to re-open the windows that were open last time the application was used?");
        question.explanation = QStringLiteral(
            "This application features Window Restoration where it can automatically re-open the last open windows. "
            "If the application is having issues click on \"Don't Re-open\" to ignore them.");
        question.actionCaption = QStringLiteral("Re-open Windows");
        question.cancelCaption = QStringLiteral("Don't Re-open");
        if (KIV::runDialog(question).button == fw::DialogButton::Cancel)
            return;
    }

    const QFileInfo folder = restorationSupportFolder();
    if (folder.filePath().isEmpty()) {
        KIV::msgBoxError(QStringLiteral("Unable to restore windows"),
                         QStringLiteral("The Application Support folder cannot be accessed."),
                         QStringLiteral("KLWindowRestoration.constructor"));
        return;
    }
    if (!folder.exists())
        return;
    QFileInfo file(QDir(folder.absoluteFilePath()).filePath(kFileName));
    if (file.isSymLink())
        file = QFileInfo(file.symLinkTarget());
    if (!file.exists())
        return;

    QString error;
    const std::optional<QJsonValue> root = KIV::OpenAsJSONItem(file, error);
    if (!root || !(root->isObject() || root->isArray())) {
        KIV::msgBoxError(QStringLiteral("Unable to restore windows"),
                         QStringLiteral("Couldn't read the window restoration data."),
                         QStringLiteral("KLWindowRestoration.constructor"));
        return;
    }

    // Only one of members and list has entries; the other conversion yields an empty container.
    // Object entries are looked up by the keys "0" to size-1, so a missing key gives an undefined
    // value, which is logged and skipped as not an object.
    const QJsonObject members = root->toObject();
    const QJsonArray list = root->toArray();
    const qsizetype count = root->isObject() ? members.size() : list.size();
    status = statusValue::restoring;
    // The entry stored first, the most recently active window, is reopened last.
    for (qsizetype k = count - 1; k >= 0; --k) {
        const QJsonValue entry = root->isObject() ? members.value(QString::number(k)) : list.at(k);
        if (!entry.isObject()) {
            ns::log(QStringLiteral("KLWindowRestoration.constructor skipped the entry ") + QString::number(k)
                    + QStringLiteral(", which is not an object."));
            continue;
        }
        reopenEntry(entry.toObject());
    }
    // restored stays set from any entry that succeeded, so reopened means at least one window or
    // document was handed on.
    status = restored ? statusValue::reopened : statusValue::idle;
}

void KLWindowRestoration::reopenEntry(const QJsonObject& entry)
{
    // A document entry is parked under the file's URL path before OpenDocument, so that
    // restoreWindowData, asked by the new document window, finds its frame and contents. A missing
    // or non-file URL is logged and the entry dropped. Two entries for one file leave only the
    // later insert, the lower index.
    if (entry.contains(QLatin1String("fileURL"))) {
        const QString url = entry.value(QLatin1String("fileURL")).toString();
        const std::optional<QFileInfo> file = restorationFileOfURL(url);
        if (!file || !file->exists()) {
            ns::log(QStringLiteral("KLWindowRestoration.constructor failed to restore the file ") + url);
            return;
        }
        if (!storedWindowData)
            storedWindowData.emplace();
        storedWindowData->insert(urlPathOf(*file), entry);
        if (fw::Application* app = fw::Application::instance())
            app->OpenDocument(*file);
        restored = true;
        return;
    }

    // A missing classIdentifier gives an empty text, which goes to the factory like any other.
    const QString identifier = entry.value(QLatin1String("classIdentifier")).toString();
    fw::Window* window = windowByClassIdentifier(identifier);
    if (!window) {
        ns::log(QStringLiteral("KLWindowRestoration.constructor unable to create new window for class \"") + identifier
                + QStringLiteral("\"."));
        return;
    }
    // Kept hidden while title, contents and frame are set, then shown through showWhenReady.
    window->hide();
    if (entry.contains(QLatin1String("title")))
        window->setWindowTitle(entry.value(QLatin1String("title")).toString());
    // restoreData may set cancel to refuse the entry, and the window is then closed instead of
    // shown. Contents other than a JSON object are passed as null.
    bool cancel = false;
    if (auto* restorable = dynamic_cast<KLRestorableWindow*>(window)) {
        const QJsonValue contents = entry.value(QLatin1String("contents"));
        restorable->restoreData(contents.isObject() ? contents : QJsonValue(), cancel);
    }
    if (cancel) {
        window->close();
        return;
    }
    // A missing dimensions member gives an empty text, which setBounds logs and ignores.
    setBounds(*window, entry.value(QLatin1String("dimensions")).toString());
    KIV::showWhenReady(*window);
    restored = true;
}

// Keys are counted with root.size(), so they stay "0", "1", ... without gaps when windows are
// skipped. Windows that are not KLRestorableWindow or answer doNotRestore are left out. An
// undefined storeData result is written as null because inserting an undefined value into a
// QJsonObject removes the key instead.
void KLWindowRestoration::AutoSave()
{
    QJsonObject root;
    for (fw::Window* window : windowList()) {
        auto* restorable = dynamic_cast<KLRestorableWindow*>(window);
        if (!restorable || restorable->doNotRestore())
            continue;
        QJsonObject entry;
        if (const std::optional<QFileInfo> file = KIV::representedFolderitem(*window))
            entry.insert(QStringLiteral("fileURL"), urlPathOf(*file));
        entry.insert(QStringLiteral("dimensions"), dimensionsText(window->frameGeometry()));
        entry.insert(QStringLiteral("title"), window->windowTitle());
        entry.insert(QStringLiteral("classIdentifier"), restorable->classIdentifier());
        const QJsonValue contents = restorable->storeData();
        entry.insert(QStringLiteral("contents"), contents.isUndefined() ? QJsonValue() : contents);
        root.insert(QString::number(root.size()), entry);
    }

    QString error;
    // When windowDataFile fails, its error text is shown and nothing is written; a write failure
    // sets the error to the path plus the writer's message.
    if (const std::optional<QFileInfo> file = windowDataFile(error)) {
        QString writeError;
        if (!KIV::writeToFile(root, *file, writeError, true))
            error = QStringLiteral("Failed to write the data to the file: ") + QDir::toNativeSeparators(file->absoluteFilePath())
                    + QLatin1Char('\n') + writeError;
    }
    if (!error.isEmpty())
        KIV::msgBoxError(QStringLiteral("Unable to store window restoration data"), error,
                         QStringLiteral("KLWindowRestoration.AutoSave"));
}

void KLWindowRestoration::storeOpenWindows()
{
    // Without the system keeping windows, the file is deleted so the next launch reopens nothing.
    // windowDataFile creates the support folder when missing, on this path too.
    if (AppKit::NSQuitAlwaysKeepsWindows()) {
        AutoSave();
        terminate();
        return;
    }
    QString error;
    if (const std::optional<QFileInfo> file = windowDataFile(error); file && file->exists())
        QFile::remove(file->absoluteFilePath());
}

// The key is the URL path of the given file, else of the file the window represents; with neither
// it is empty. The entry is removed before it is applied, so a second call for the same file
// returns false, and the map returns to nullopt once empty. Dimensions and contents are each
// applied only when present; with an entry, the result is false only when restoreData sets cancel.
bool KLWindowRestoration::restoreWindowData(fw::Window& window, const std::optional<QFileInfo>& file)
{
    if (!storedWindowData)
        return false;
    const std::optional<QFileInfo> target = file ? file : KIV::representedFolderitem(window);
    const QString key = target ? urlPathOf(*target) : QString();
    const auto found = storedWindowData->constFind(key);
    if (found == storedWindowData->cend())
        return false;

    const QJsonObject entry = *found;
    storedWindowData->erase(found);
    if (storedWindowData->isEmpty())
        storedWindowData.reset();

    bool cancel = false;
    if (entry.contains(QLatin1String("dimensions")))
        setBounds(window, entry.value(QLatin1String("dimensions")).toString());
    if (entry.contains(QLatin1String("contents"))) {
        if (auto* restorable = dynamic_cast<KLRestorableWindow*>(&window)) {
            const QJsonValue contents = entry.value(QLatin1String("contents"));
            restorable->restoreData(contents.isObject() ? contents : QJsonValue(), cancel);
        }
    }
    return !cancel;
}

void KLWindowRestoration::setBounds(fw::Window& window, const QString& dimensions)
{
    const std::optional<QRect> parsed = parsedDimensions(dimensions);
    if (!parsed) {
        ns::log(QStringLiteral("KLWindowRestoration.setBounds ignored the dimensions \"") + dimensions
                + QStringLiteral("\"."));
        return;
    }
    QRect r = *parsed;
    const QList<ScreenArea> all = screens();
    if (all.isEmpty())
        return;

    // The last screen that spans the window's horizontal centre and starts above it.
    qsizetype chosen = 0;
    // When no screen matches, index 0 is used, which screens() makes the primary. Example: screens
    // spanning x 0..1440 and 1440..3360, both with top 0, and dimensions "1600 100 800 600" give
    // cx 2000, so the second is chosen. With the available area equal to that geometry, the top
    // stays 100 and the left stays 1600, inside 1440..3310.
    const int cx = static_cast<int>(r.left() + r.width() / 2.0);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QRect& g = all[i].geometry;
        if (g.top() <= r.top() && g.left() < cx && cx < g.left() + g.width())
            chosen = i;
    }
    const QRect& available = all[chosen].available;
    // The top is kept within the available area's top and bottom, and the left between its left
    // edge and 50 pixels short of its right edge.
    r.moveTop(std::min(std::max(r.top(), available.top()), available.top() + available.height()));
    r.moveLeft(std::min(std::max(r.left(), available.left()), available.left() + available.width() - 50));

    // The frame, title bar included, takes r: the content is what remains of it. The
    // frame is known once the window has its native window.
    window.winId();
    window.move(r.topLeft());
    window.resize(r.width(), r.height());
    // Here the frame may have side borders as well as a title bar.
    const QSize chrome = window.frameGeometry().size() - window.size();
    // Example: an 800x600 frame with a 28-pixel title bar and no side borders first gives content
    // 800x600 and a frame of 800x628, so chrome is 0x28 and the content becomes 800x572.
    window.resize(r.width() - chrome.width(), r.height() - chrome.height());
    // A window taller than the screen's available area is cut to it, frame included, so
    // that its bottom edge stays reachable.
    if (available.height() < window.frameGeometry().height())
        window.resize(window.width(), available.height() - chrome.height());
}

// Unlike reopen, this creates the folder when missing; the returned file may not exist yet. A
// symbolic link in the file's place is replaced by its target, so writing and deleting act on the
// target.
std::optional<QFileInfo> KLWindowRestoration::windowDataFile(QString& errorText)
{
    const QFileInfo folder = restorationSupportFolder();
    if (folder.filePath().isEmpty()) {
        errorText = QStringLiteral("The application support folder couldn't be accessed.");
        return std::nullopt;
    }
    if (!folder.exists())
        QDir().mkpath(folder.absoluteFilePath());
    QFileInfo file(QDir(folder.absoluteFilePath()).filePath(kFileName));
    if (file.isSymLink())
        file = QFileInfo(file.symLinkTarget());
    return file;
}

QList<fw::Window*> KLWindowRestoration::windowList()
{
    if (restorationWindowListOverride())
        return restorationWindowListOverride()();
    return RestorationActivationOrder::instance().frontToBack();
}

void KLWindowRestoration::setWindowListForTesting(std::function<QList<fw::Window*>()> list)
{
    restorationWindowListOverride() = std::move(list);
}

// The primary screen is moved to the front because setBounds falls back to index 0.
QList<KLWindowRestoration::ScreenArea> KLWindowRestoration::screens()
{
    if (restorationScreensOverride())
        return restorationScreensOverride()();
    QList<ScreenArea> areas;
    QList<QScreen*> all = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        all.removeAll(primary);
        all.prepend(primary);
    }
    for (QScreen* screen : all)
        areas.append({screen->geometry(), screen->availableGeometry()});
    return areas;
}

void KLWindowRestoration::setScreensForTesting(std::function<QList<ScreenArea>()> screens)
{
    restorationScreensOverride() = std::move(screens);
}

void KLWindowRestoration::setOptionKeyForTesting(std::function<bool()> down)
{
    restorationOptionKeyOverride() = std::move(down);
}

// Override functions set through the set…ForTesting calls are kept.
void KLWindowRestoration::resetForTesting()
{
    storedWindowData.reset();
    status = statusValue::idle;
}

// parsedDimensions reads these four integers back unchanged: a frame at (10, 20) of 800x600 gives
// "10 20 800 600".
QString KLWindowRestoration::dimensionsText(const QRect& frame)
{
    return QStringLiteral("%1 %2 %3 %4").arg(frame.left()).arg(frame.top()).arg(frame.width()).arg(frame.height());
}

// AutoSave, reopenEntry and restoreWindowData all build keys here from an absolute path, so the
// same file gives the same text each time.
QString KLWindowRestoration::urlPathOf(const QFileInfo& file)
{
    return QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
}
