/*
 * Builds the program's error dialog and routes calls from a cooperative thread through the
 * scheduler. msgBoxError either shows the dialog at once or packs its four arguments into nested
 * QVariant pairs that msgBoxErrorDelayed unpacks on the main thread. Both paths end in
 * showErrorDialog, which may call showInFinder. showInFinder reports a missing file through
 * msgBoxError again.
 */
#include "kit/KIVErrorDialogs.h"

#include "fw/Scheduler.h"
#include "fw/Text.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"

#include <QDesktopServices>
#include <QPair>
#include <QUrl>

namespace KIV {

namespace {

using Pair = QPair<QVariant, QVariant>;

// Wraps two variants as one, so chained pair() calls can carry any number of values inside a
// single QVariant.
QVariant pair(const QVariant& left, const QVariant& right)
{
    return QVariant::fromValue(Pair(left, right));
}

void showErrorDialog(const QString& message, const QString& explanation, const QString& context,
                     std::optional<QFileInfo> file)
{
    const kit::ApplicationInfo& app = kit::application();
    fw::DialogRequest request;
    request.title = infoLocalizedAppName(app);
    request.icon = fw::DialogIcon::Caution;
    request.message = message;
    // The context and the application and system version lines follow the explanation, each on its
    // own line, with fw::Replace putting "macOS" for "Version" in the system text.
    request.explanation = explanation + u'\n' + context + QStringLiteral("\n\nApp Version: ") + infoVersionString(app)
                          + u'\n' + fw::Replace(infoOSVersion(app), QStringLiteral("Version"), QStringLiteral("macOS"));
    // A file that no longer exists is dropped, so the dialog falls back to its single dismiss
    // button.
    if (file && !QFileInfo::exists(file->absoluteFilePath()))
        file.reset();
    if (file) {
        request.actionCaption = QStringLiteral("Show \"") + file->fileName() + u'"';
        request.cancelCaption = fw::DialogRequest::kCancel;
    } else {
        request.actionCaption = QStringLiteral("Darn It");
    }
    // The file is shown only when the user picked the action button, and that button offers to
    // show a file only when one remained.
    if (runDialog(request).button == fw::DialogButton::Action && file)
        showInFinder(file);
}

}

void msgBoxError(const QString& message, const QString& explanation, const QString& context,
                 const std::optional<QFileInfo>& file)
{
    if (kit::application().currentThread()) {
        // An absent file travels as an invalid QVariant; msgBoxErrorDelayed tells it apart by its
        // meta type and turns it back into no file.
        const QVariant fileValue = file ? QVariant::fromValue(*file) : QVariant();
        const QVariant value = pair(message, pair(explanation, pair(context, fileValue)));
        fw::CallLater(1, static_cast<QObject*>(nullptr), [value] { msgBoxErrorDelayed(value); });
        return;
    }
    showErrorDialog(message, explanation, context, file);
}

void msgBoxErrorDelayed(const QVariant& value)
{
    log(QStringLiteral("KIV.msgBoxErrorDelayed"));
    // Only the outer layer's type is checked. The inner layers are read with value<Pair>(), which
    // yields an empty pair for any other type, so a malformed value shows empty texts.
    if (value.metaType() != QMetaType::fromType<Pair>())
        return;
    const Pair outer = value.value<Pair>();
    const Pair middle = outer.second.value<Pair>();
    const Pair inner = middle.second.value<Pair>();
    std::optional<QFileInfo> file;
    if (inner.second.metaType() == QMetaType::fromType<QFileInfo>())
        file = inner.second.value<QFileInfo>();
    showErrorDialog(outer.first.toString(), middle.first.toString(), inner.first.toString(), file);
}

void showInFinder(const std::optional<QFileInfo>& file)
{
    // The report carries no file, so its dialog has no Show button and cannot lead back here.
    if (!file) {
        msgBoxError(QStringLiteral("Cannot show the file"),
                    QStringLiteral("The file reference is null and broken, we don't even know what it is called at "
                                   "this point :("),
                    QStringLiteral("KIV.showInFinder"));
        return;
    }
    // The file manager shows the folder the item is in, or the one it should be in.
    const QString folder = file->absolutePath();
    // An empty folder path or a refused open is only logged; the user sees nothing.
    if (folder.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        log(QStringLiteral("KIV.showInFinder failed to get a NSURL for the file at ") + file->absoluteFilePath());
}

}
