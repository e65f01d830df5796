/*
 * Tests help drawn from a plain folder of pages. showFolder and helpFolder open the folder on its
 * index page, in the existing viewer if there is one. Search is enabled only when the folder has
 * its own index file. Folders that cannot be shown are reported through a dialog and open no
 * window. checkPagePaths reports the page paths that do not exist in the book or the folder.
 */
#include "helpWindowFixture.h"

#include "fw/ui/ScriptedDialogs.h"
#include "help/KLLexiconReader.h"
#include "help/tools/LexiconWriter.h"
#include "support/LogLines.h"

namespace {

// Adds a fixture helper that writes a small page folder into the scratch area.
class KLHelpViewerFolder : public helpWindowFixture {
protected:
    // A folder of pages: the index page links to a page in a subfolder.
    QString pagesFolder()
    {
        // The start page is index.htm, not index.html, and contents.html sits beside it. The
        // viewer still picks index.htm, as the first test shows.
        writeScratch("Pages/index.htm", "<html><head><title>Folder Start</title></head><body><h1>Folder Start</h1>"
                                        "<p><a href=\"more/next.html\">Next</a></p></body></html>");
        writeScratch("Pages/contents.html", "<html><head><title>Contents</title></head><body></body></html>");
        writeScratch("Pages/more/next.html", "<html><head><title>Next</title></head><body>Next</body></html>");
        return scratch.filePath("Pages");
    }
};

// The folder has no index file. The book stays empty, search is off, and the one log line gives
// the reason. The page path resolves against helpFolder, and "home" leads to index.htm.
TEST_F(KLHelpViewerFolder, AFolderOfPagesOpensOnItsIndexWithSearchOff)
{
    const QString folder = pagesFolder();
    KLHelpViewer::helpFolder = folder;
    LogLines log;
    EXPECT_TRUE(help::showPage("more/next.html"));
    KLHelpViewer* viewer = KLHelpViewer::current();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Next");
    EXPECT_TRUE(viewer->book().isEmpty());
    EXPECT_EQ(viewer->indexPageName(), "index.htm");
    EXPECT_FALSE(viewer->SearchField1().isEnabled());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().front().startsWith("KLHelpViewer.showFolder failed to load search keys: "));
    viewer->actionChosen("home");
    EXPECT_EQ(viewer->windowTitle(), "Folder Start");
    screenshot(*viewer, "helpFolder");
}

TEST_F(KLHelpViewerFolder, AFolderReplacesTheBookInTheSameWindow)
{
    EXPECT_TRUE(help::showPage("index.html"));
    KLHelpViewer* viewer = KLHelpViewer::current();
    ASSERT_NE(viewer, nullptr);
    ASSERT_FALSE(viewer->book().isEmpty());
    QString error;
    // Builds an index for the book's content and reloads the book, so the viewer starts with a
    // lexicon.
    const QString bookContent = viewer->localizedContent();
    QFile bookIndex(bookContent + "/KLHelpViewer.klex");
    ASSERT_TRUE(bookIndex.open(QIODevice::WriteOnly));
    bookIndex.write(lexicon::lexiconForHelpFolder(bookContent, error));
    bookIndex.close();
    viewer->loadHelpBook(viewer->book());
    ASSERT_TRUE(viewer->lexicon());

    // A folder without an index of its own must not be searched with the book's.
    KLHelpViewer::showFolder(pagesFolder());
    EXPECT_EQ(KLHelpViewer::current(), viewer);
    EXPECT_FALSE(viewer->lexicon());
    EXPECT_FALSE(viewer->SearchField1().isEnabled());
    EXPECT_EQ(viewer->windowTitle(), "Folder Start");
    // The folder's own pages are readable, not only the book's.
    viewer->HTMLViewer1().followLink(QUrl("more/next.html"));
    EXPECT_EQ(viewer->windowTitle(), "Next");

    // A help book in capitals is loaded as a book again.
    QDir().rename(bookPath(), root.filePath("share/nocturo/Manual.HELP"));
    KLHelpViewer::showFolder(root.filePath("share/nocturo/Manual.HELP"));
    EXPECT_EQ(KLHelpViewer::current(), viewer);
    EXPECT_EQ(viewer->windowTitle(), "Start");
    EXPECT_TRUE(viewer->book().endsWith("Manual.HELP"));
}

// A folder holding its own KLHelpViewer.klex gets a lexicon and a working search field.
TEST_F(KLHelpViewerFolder, AFolderWithItsOwnIndexCanBeSearched)
{
    const QString folder = pagesFolder();
    QString error;
    QFile index(folder + "/KLHelpViewer.klex");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(lexicon::lexiconForHelpFolder(folder, error));
    index.close();
    KLHelpViewer::showFolder(folder);
    KLHelpViewer* viewer = KLHelpViewer::current();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->lexicon());
    EXPECT_TRUE(viewer->SearchField1().isEnabled());
    viewer->searchKeywords("next");
    EXPECT_TRUE(viewer->HTMLViewer1().toPlainText().contains("Next"));
}

// ScriptedDialogs records each message instead of showing it. Each failing folder adds exactly one
// request.
TEST_F(KLHelpViewerFolder, AFolderThatCannotBeShownIsReportedWithoutAWindow)
{
    fw::ScriptedDialogs dialogs;
    // Empty holds a page but no index page.
    writeScratch("Empty/page.html");
    struct Case {
        QString folder;
        QString message;
    };
    const Case cases[] = {
        {scratch.filePath("Gone"), "Gone is not a folder"},
        {scratch.filePath("Empty"), "Can't find an index page for \"Empty\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        KLHelpViewer::showFolder(c.folder);
        EXPECT_EQ(KLHelpViewer::current(), nullptr);
        ASSERT_FALSE(dialogs.requests().empty());
        EXPECT_EQ(dialogs.last().message, c.message);
    }
    EXPECT_EQ(dialogs.requests().size(), 2u);
}

// An empty list and a list of existing pages open nothing. The "#part" fragment does not make
// guide/page.html count as missing.
TEST_F(KLHelpViewerFolder, CheckingPagePathsClosesTheWindowOrListsWhatIsMissing)
{
    KLHelpViewer::checkPagePaths({});
    QApplication::processEvents();
    EXPECT_EQ(KLHelpViewer::current(), nullptr);
    KLHelpViewer::checkPagePaths({"index.html", "guide/page.html#part"});
    QApplication::processEvents();
    EXPECT_EQ(KLHelpViewer::current(), nullptr);

    // Missing book pages are listed with their en.lproj-relative paths in a "Missing pages"
    // window.
    KLHelpViewer::checkPagePaths({"interface/sleepCheck.html", "index.html", "gone.html"});
    KLHelpViewer* viewer = KLHelpViewer::current();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), "Missing pages");
    const QString page = viewer->HTMLViewer1().pageSource();
    EXPECT_TRUE(page.contains("of Built-in help</p><ul>\n<li>en.lproj/interface/sleepCheck.html</li>\n"
                              "<li>en.lproj/gone.html</li>\n</ul>"));
    screenshot(*viewer, "helpMissingPages");

    // With helpFolder set, paths are checked in the folder and listed relative to its parent, in
    // the same window.
    KLHelpViewer::helpFolder = pagesFolder();
    KLHelpViewer::checkPagePaths({"more/next.html", "more/gone.html"});
    ASSERT_EQ(KLHelpViewer::current(), viewer);
    EXPECT_TRUE(viewer->HTMLViewer1().pageSource().contains(
        "of help folder</p><ul>\n<li>Pages/more/gone.html</li>\n</ul>"));
}

}
