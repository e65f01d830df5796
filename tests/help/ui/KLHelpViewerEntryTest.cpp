/*
 * Tests how help is reached. isHelpAvailable is checked against combinations of a help folder and
 * the bundled book. The Help menu item gets its text and an action that opens or reuses the single
 * viewer window. A missing book turns help into an error page that stays put.
 */
#include "helpWindowFixture.h"

#include "fw/ui/MainMenuBar.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVInfo.h"
#include "support/LogLines.h"

namespace {

using KLHelpViewerEntry = helpWindowFixture;

TEST_F(KLHelpViewerEntry, HelpIsAvailableFromAnExistingFolderOrTheBook)
{
    // The folder that holds pages/index.html, used as an existing help folder.
    const QString plainFolder = QFileInfo(writeScratch("pages/index.html")).absolutePath();
    struct Case {
        const char* name;
        QString helpFolder;
        bool bookThere;
        bool available;
    };
    // Help counts as available if either the folder exists or the book is present. Only when both
    // are missing is it unavailable, and the reason is logged.
    const Case cases[] = {
        {"book", {}, true, true},
        {"missing folder, book", scratch.filePath("gone"), true, true},
        {"folder, no book", plainFolder, false, true},
        {"missing folder, no book", scratch.filePath("gone"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The book is moved aside for the case and renamed back afterwards, so later cases and
        // tests find it.
        if (!c.bookThere)
            QDir().rename(bookPath(), bookPath() + ".away");
        // helpFolder is static, so every case sets it.
        KLHelpViewer::helpFolder = c.helpFolder;
        LogLines log;
        EXPECT_EQ(KLHelpViewer::isHelpAvailable(), c.available);
        const QStringList expectedLog =
            c.available ? QStringList()
                        : QStringList{"KLHelpViewer.isHelpAvailable Unable to find help book: Unable to find the help "
                                      "book \"Manual.help\" in the application bundle."};
        EXPECT_EQ(log.lines(), expectedLog);
        if (!c.bookThere)
            QDir().rename(bookPath() + ".away", bookPath());
    }
}

TEST_F(KLHelpViewerEntry, TheHelpItemNamesTheApplicationAndOpensTheHome)
{
    fw::MainMenuBar bar;
    fw::MenuItem& item = bar.addMenu("HelpMenu", "Help").addItem("HelpApphelp", "Untitled");
    item.setAutoEnabled(false);
    // Sets the text to the localized application name plus " Help", turns auto-enabling on, and
    // keeps the item's name.
    KLHelpViewer::helpMenuItem(item);
    EXPECT_EQ(item.Text(), KIV::infoLocalizedAppName(kit::application()) + " Help");
    EXPECT_TRUE(item.AutoEnabled());
    EXPECT_EQ(item.Name(), "HelpApphelp");

    // No viewer exists until the item is chosen.
    EXPECT_EQ(KLHelpViewer::current(), nullptr);
    EXPECT_TRUE(KLHelpViewer::helpMenuItemAction(item));
    KLHelpViewer* viewer = KLHelpViewer::current();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->currentURL(), urlOf(content() + "/index.html"));
    // A second choice brings the same window forward and keeps its page.
    viewer->loadPage("guide/page.html", false);
    EXPECT_TRUE(KLHelpViewer::helpMenuItemAction(item));
    EXPECT_EQ(KLHelpViewer::current(), viewer);
    EXPECT_EQ(viewer->currentURL(), urlOf(content() + "/guide/page.html"));

    // The window goes away only once events are processed. A second close with no window is
    // accepted, and the next showPage creates a new viewer.
    KLHelpViewer::closeHelpViewer();
    QApplication::processEvents();
    EXPECT_EQ(KLHelpViewer::current(), nullptr);
    KLHelpViewer::closeHelpViewer();
    EXPECT_TRUE(help::showPage("guide/page.html"));
    ASSERT_NE(KLHelpViewer::current(), nullptr);
    EXPECT_NE(KLHelpViewer::current(), viewer);
}

// With the book folder deleted, showPage still succeeds but opens an "Error" page. showHelpHome
// then reuses that window and does not leave the error.
TEST_F(KLHelpViewerEntry, WithoutTheBookHelpOpensOnTheReasonAndStaysThere)
{
    QDir(bookPath()).removeRecursively();
    EXPECT_TRUE(help::showPage("guide/page.html"));
    KLHelpViewer* viewer = KLHelpViewer::current();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Error");
    EXPECT_TRUE(viewer->HTMLViewer1().pageSource().contains(
        "Unable to find the help book \"Manual.help\" in the application bundle."));
    KLHelpViewer::showHelpHome();
    EXPECT_EQ(KLHelpViewer::current(), viewer);
    EXPECT_EQ(viewer->windowTitle(), "Error");
}

}
