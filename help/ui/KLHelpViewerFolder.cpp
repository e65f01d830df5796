// A plain folder of pages as help, and the check that the pages the program opens exist.
#include "help/ui/KLHelpViewer.h"

#include "help/KLLexiconReader.h"
#include "help/helpFolder.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVWindowHelpers.h"

#include <QFileInfo>

void KLHelpViewer::showFolder(const QString& folder)
{
    // Every check comes before a window is touched.
    const help::FolderCheck check = help::checkHelpFolder(folder);
    if (!check.ok) {
        KIV::msgBoxError(check.message, check.explanation, QStringLiteral("KLHelpViewer.showFolder"),
                         QFileInfo(folder));
        return;
    }
    KLHelpViewer* viewer = current() ? current() : fw::Window::create<KLHelpViewer>();
    if (check.isHelpBook) {
        viewer->loadHelpBook(folder);
    } else {
        // A book shown before would otherwise keep the viewer's reading to the book, away
        // from this folder, and name the kind of help wrongly.
        viewer->book_.clear();
        viewer->localizedContent_ = QFileInfo(folder).absoluteFilePath();
        viewer->indexPageName_ = check.indexPageName;
        QString lexiconError;
        viewer->setLexicon(KLLexiconReader::createReaderWithFile(
            viewer->localizedContent_ + QStringLiteral("/KLHelpViewer.klex"), lexiconError));
        if (!viewer->lexicon())
            KIV::log(QStringLiteral("KLHelpViewer.showFolder failed to load search keys: ") + lexiconError);
        viewer->loadPage(viewer->indexPageName_, false);
    }
    KIV::showWhenReady(*viewer);
}

void KLHelpViewer::checkPagePaths(const QStringList& pages)
{
    showHelpHome();
    KLHelpViewer* viewer = current();
    if (!viewer)
        return;
    viewer->hide();
    // Without a content folder the window already shows why there is none; that is the
    // answer to the check as well.
    if (viewer->localizedContent_.isEmpty()) {
        KIV::showWhenReady(*viewer);
        return;
    }
    const QStringList missing = help::missingPages(viewer->localizedContent_, pages);
    if (missing.isEmpty()) {
        viewer->close();
        return;
    }
    const QString page = help::missingPagesPageText(QFileInfo(viewer->localizedContent_).fileName(),
                                                    !viewer->book_.isEmpty(), missing);
    viewer->HTMLViewer1().LoadPage(page, viewer->localizedContent_ + u'/' + viewer->indexPageName_.section(u'#', 0, 0));
    viewer->show();
}
