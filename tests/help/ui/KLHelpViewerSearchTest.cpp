/*
 * Tests searching inside the help viewer. The fixture writes a search index into the test book
 * before opening help. The search field then searches that index, shows a results page, and goes
 * back when cleared. A missing or unreadable index leaves the field disabled and logs the reason.
 * A final test searches the staged, shipped book and saves screenshots in both appearances.
 */
#include "help/KLLexiconReader.h"
#include "help/tools/LexiconWriter.h"
#include "help/ui/KLHelpViewer.h"

#include "helpWindowFixture.h"
#include "bridge/nsSystem.h"
#include "help/helpBook.h"
#include "kit/ui/KIVAppearance.h"
#include "support/LogLines.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Shows the window and processes events so it is laid out before grabbing, then saves the image as
// a PNG under the build's screenshots folder.
void saveSearchScreenshot(QWidget& window, const QString& name)
{
    window.show();
    QApplication::processEvents();
    QDir().mkpath(NOCTURO_BINARY_DIR "/screenshots");
    EXPECT_TRUE(window.grab().save(NOCTURO_BINARY_DIR "/screenshots/" + name + ".png"));
}

// The ASSERT ends only this helper when the file cannot be opened. The test itself continues.
void writeSearchIndex(const QString& file, const QByteArray& data)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
}

// Sets the text and then sends a Return key press, so the field handles it as a submitted search.
void searchFor(KLHelpViewer& viewer, const QString& text)
{
    viewer.SearchField1().setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&viewer.SearchField1(), &press);
}

// The fixture's book as the application's help book ("Manual"), indexed for search.
class KLHelpViewerSearchTest : public helpWindowFixture {
protected:
    // The index is written into the book's content before the base fixture's SetUp runs.
    void SetUp() override
    {
        QString error;
        writeSearchIndex(book.content() + "/KLHelpViewer.klex", lexicon::lexiconForHelpFolder(book.content(), error));
        helpWindowFixture::SetUp();
    }
    QString index() const { return content() + "/KLHelpViewer.klex"; }

    // Opens or reuses the viewer on the help home page and returns it.
    KLHelpViewer* openHelp()
    {
        KLHelpViewer::showHelpHome();
        return KLHelpViewer::current();
    }
};

TEST_F(KLHelpViewerSearchTest, TheFieldSearchesTheIndexAndAnEmptyFieldGoesBack)
{
    KLHelpViewer* viewer = openHelp();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->lexicon());
    EXPECT_TRUE(viewer->SearchField1().isEnabled());
    EXPECT_EQ(viewer->SearchField1().toolTip(), "Search Help");

    // An upper-case query still finds pages. The results page does not change the viewer's current
    // page URL.
    searchFor(*viewer, "GUIDE");
    EXPECT_EQ(viewer->windowTitle(), "Search for \"GUIDE\"");
    const QString results = viewer->HTMLViewer1().pageSource();
    EXPECT_TRUE(results.contains("<a href=\"guide/page.html\" title=\"guide/page.html\">"));
    EXPECT_TRUE(results.contains("<a href=\"index.html\" title=\"index.html\">"));
    EXPECT_EQ(viewer->HTMLViewer1().currentPageURL(), QUrl::fromLocalFile(viewer->localizedContent() + "/index.html").toString());

    // Clearing the field goes back; with nothing to go back to, to the start page.
    viewer->SearchField1().clear();
    EXPECT_EQ(viewer->windowTitle(), "Start");
    EXPECT_FALSE(viewer->HTMLViewer1().showsPageText());

    // The results are one step of their own: back leads to the page they were asked
    // from, not to the one before it.
    viewer->HTMLViewer1().followLink(QUrl("guide/page.html"));
    ASSERT_EQ(viewer->windowTitle(), "Guide");
    searchFor(*viewer, "GUIDE");
    viewer->SearchField1().clear();
    EXPECT_EQ(viewer->windowTitle(), "Guide");
    searchFor(*viewer, "GUIDE");
    ASSERT_TRUE(viewer->HTMLViewer1().CanGoBack());
    viewer->navButtons_Pressed(0);
    EXPECT_EQ(viewer->windowTitle(), "Guide");
    viewer->navButtons_Pressed(0);
    EXPECT_EQ(viewer->windowTitle(), "Start");

    // A blank query gives the generic "Search Results" page. An unknown word shows the lookup's
    // error after the query.
    searchFor(*viewer, "   ");
    EXPECT_EQ(viewer->windowTitle(), "Search Results");
    EXPECT_TRUE(viewer->HTMLViewer1().pageSource().contains("No matching pages found"));
    searchFor(*viewer, "nowhere");
    EXPECT_TRUE(viewer->HTMLViewer1().pageSource().contains(
        "There were no results found for \"nowhere\". Error: \"nowhere\" was not found"));

    viewer->displayDiagnosticPage();
    const QString information = viewer->HTMLViewer1().pageSource();
    // With an index loaded, the information page has a KLLexicon section listing two pages.
    EXPECT_TRUE(information.contains("\n\n# KLLexicon\nclass ver:  1.0\nformat:     1\nEntries:    "));
    EXPECT_TRUE(information.contains("\npages:      2\n"));
    EXPECT_TRUE(information.contains("\n\n# KLHelpViewer\n"));
    saveSearchScreenshot(*viewer, "helpInformationWithIndex");
}

TEST_F(KLHelpViewerSearchTest, WithoutAReadableIndexTheFieldStaysOff)
{
    struct Case {
        const char* name;
        QByteArray data; // empty: no file
        QString reason;
    };
    // Three cases: a missing file, a file cut off inside its header, and a file with a newer
    // format. Each expects its own logged reason.
    const Case cases[] = {
        {"missing", {}, "File doesn't exist"},
        {"cut short", QByteArray("lexk\x00\x01", 6), "The lexicon data is damaged: it ends inside its header (6 bytes)."},
        {"newer", QByteArray("lexk\x00\x02\x00\x00", 8),
         "The data is using a newer format (2) that what the KLLexiconReader understands (1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the index left by SetUp or an earlier case before writing this case's data.
        QFile::remove(index());
        if (!c.data.isEmpty())
            writeSearchIndex(index(), c.data);
        LogLines log;
        KLHelpViewer* viewer = openHelp();
        ASSERT_NE(viewer, nullptr);
        EXPECT_FALSE(viewer->lexicon());
        EXPECT_FALSE(viewer->SearchField1().isEnabled());
        EXPECT_EQ(viewer->SearchField1().toolTip(), "Help searching unable at this time");
        // The reason is logged from loadHelpBook. The page still opens on "Start", and the
        // information page has no KLLexicon section.
        EXPECT_TRUE(log.lines().contains("KLHelpViewer.loadHelpBook failed to load search keys: " + c.reason))
            << log.lines().join('\n').toStdString();
        EXPECT_EQ(viewer->windowTitle(), "Start");
        viewer->displayDiagnosticPage();
        EXPECT_FALSE(viewer->HTMLViewer1().pageSource().contains("# KLLexicon"));
        // Closing after each case makes the next openHelp create a new viewer that loads the index
        // again.
        KLHelpViewer::closeHelpViewer();
        QApplication::processEvents();
    }
}

// Runs against the staged bundle with a temporary home. The bundle root is reset at the end so
// other tests do not see it.
TEST(KLHelpViewerSearchBook, ASearchOnTheShippedBookFindsItsPages)
{
    testsupport::TempHome home;
    ns::Bundle::setMainBundleRoot(NOCTURO_STAGE_DIR);
    KLHelpViewer::showHelpHome();
    KLHelpViewer* viewer = KLHelpViewer::current();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->lexicon());
    struct Case {
        const char* query;
        QStringList pages;
    };
    const Case cases[] = {
        {"administrators", {"commonProblems/adminAccount.html"}},
        {"Sleep", {"index.html", "interface/sleepCheck.html", "interface/sleepSettings.html"}},
        {"untick", {"interface/sleepCheck.html"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        searchFor(*viewer, c.query);
        const QString page = viewer->HTMLViewer1().pageSource();
        for (const QString& path : c.pages)
            EXPECT_TRUE(page.contains("<a href=\"" + path + "\"")) << path.toStdString();
        EXPECT_FALSE(page.contains("No matching pages found"));
    }
    viewer->resize(560, 620);
    // A page named by all three words carries a badge of 3.
    searchFor(*viewer, "sleep mac account");
    EXPECT_TRUE(viewer->HTMLViewer1().pageSource().contains(">&nbsp;3&nbsp;</span></h4>"));
    // The titles are links the view follows.
    const QTextCursor title = viewer->HTMLViewer1().document()->find("Sleep Check");
    ASSERT_FALSE(title.isNull());
    EXPECT_EQ(title.charFormat().anchorHref(), "interface/sleepCheck.html");
    saveSearchScreenshot(*viewer, "helpSearchResults-light");
    KIV::toggleTheme(*viewer);
    QApplication::processEvents();
    saveSearchScreenshot(*viewer, "helpSearchResults-dark");
    // The titles take the window's text colour in either appearance.
    EXPECT_EQ(viewer->HTMLViewer1().document()->find("Sleep Check").charFormat().foreground().color(),
              viewer->HTMLViewer1().palette().color(QPalette::Text));
    searchFor(*viewer, "zzzz");
    saveSearchScreenshot(*viewer, "helpSearchNothing-dark");
    searchFor(*viewer, "untick");
    viewer->HTMLViewer1().followLink(QUrl("interface/sleepCheck.html"));
    EXPECT_EQ(viewer->windowTitle(), "Sleep Check");
    // Switches back to the light appearance before closing the viewer.
    KIV::toggleTheme(*viewer);
    KLHelpViewer::closeHelpViewer();
    QApplication::processEvents();
    ns::Bundle::setMainBundleRoot({});
}

}
