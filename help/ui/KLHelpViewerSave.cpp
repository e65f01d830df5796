// Saving the source of the page shown.
#include "help/ui/KLHelpViewer.h"

#include "fw/DialogRequest.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVFileErrors.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <cerrno>

namespace {

// The file name a page's URL suggests: its last path component, without the anchor and
// with its escapes undone ("interface/sleepCheck.html#top" gives "sleepCheck.html").
QString helpSaveSuggestedName(const QString& url)
{
    return QUrl(url).adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery).fileName(QUrl::FullyDecoded);
}

int helpSaveErrorNumber(const QSaveFile& file)
{
    if (file.error() == QFileDevice::PermissionsError)
        return EACCES;
    return errno != 0 ? errno : EIO;
}

}

void KLHelpViewer::saveHTML()
{
    // The viewer keeps the text it was given (it runs no script to ask the page for it),
    // so the source is at hand at once.
    cachedHTML_ = HTMLViewer1().pageSource();
    if (cachedHTML_.isEmpty())
        return;
    fw::DialogRequest request;
    request.kind = fw::DialogKind::SaveFile;
    request.fileTypes = {QStringLiteral("HTML page (*.html *.htm)")};
    request.suggestedName = helpSaveSuggestedName(currentURL_);
    request.within = this;
    const fw::DialogAnswer answer = KIV::runDialog(request);
    if (answer.button == fw::DialogButton::Cancel || answer.path.isEmpty())
        return;
    const QFileInfo target(answer.path);
    // Written beside the old file and put in its place only when complete, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(target.absoluteFilePath());
    errno = 0;
    if (!file.open(QIODevice::WriteOnly) || file.write(cachedHTML_.toUtf8()) < 0 || !file.commit())
        throw KIV::IOException(helpSaveErrorNumber(file));
    KIV::showInFinder(target);
}
