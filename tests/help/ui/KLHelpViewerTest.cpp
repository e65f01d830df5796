/*
 * Drives the single help window through its public calls and its web view. It covers opening and
 * reusing the window, loading pages with anchors and forced reloads, going back with modifier
 * keys, links that leave for the system handler, error pages for a broken book, and the action
 * menu. Most tests run inside the fixture's temporary bundle, where option and command state come
 * from two fixture flags instead of the keyboard. The last test points the bundle at the staged
 * build and opens the real book, and screenshots of the window are saved along the way.
 */
#include "help/ui/KLHelpViewer.h"

#include "helpWindowFixture.h"
#include "bridge/nsSystem.h"
#include "help/helpBook.h"
#include "support/LogLines.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Catches what the window hands to the system: web links and mails.
class urlRecorder : public QObject {
    Q_OBJECT

public:
    // Registering for each scheme routes QDesktopServices::openUrl calls for that scheme to the
    // open slot, so nothing reaches a real browser or mail program.
    urlRecorder()
    {
        for (const char* scheme : {"https", "http", "mailto", "x-apple.systempreferences"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Unsetting the schemes when the recorder goes out of scope means no later test hands its URLs
    // to a destroyed receiver.
    ~urlRecorder() override
    {
        for (const char* scheme : {"https", "http", "mailto", "x-apple.systempreferences"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every URL handed out, in order; tests clear it before each step and read the last entry for
    // the report mail.
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

// The fixture's bundle, with the modifier keys under the test's control.
class KLHelpViewerTest : public helpWindowFixture {
protected:
    void SetUp() override
    {
        helpWindowFixture::SetUp();
        // The viewer asks these hooks for modifier state; pointing them at the fixture's flags
        // lets a test hold a key by setting a bool before the next call.
        KLHelpViewer::optionKeyDown = [this] { return option; };
        KLHelpViewer::commandKeyDown = [this] { return command; };
    }
    void TearDown() override
    {
        // The base teardown closes the viewer first, so the hooks are cleared only after the
        // window is gone.
        helpWindowFixture::TearDown();
        KLHelpViewer::optionKeyDown = {};
        KLHelpViewer::commandKeyDown = {};
    }

    // File URL of a page in the book's en.lproj folder, in the form currentURL and currentPageURL
    // report.
    QString pageURL(const QString& page) const { return QUrl::fromLocalFile(content() + '/' + page).toString(); }

    KLHelpViewer* open(const QString& page = "index.html")
    {
        // Requests the page as the rest of the program would; the window that shows it is then
        // read back through current().
        EXPECT_TRUE(help::showPage(page));
        return KLHelpViewer::current();
    }

    bool option = false;
    bool command = false;
};

TEST_F(KLHelpViewerTest, EveryHelpRequestGoesToOneWindow)
{
    KLHelpViewer* viewer = open();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Start");
    EXPECT_FALSE(viewer->SearchField1().isEnabled());
    // A second request must come back as the same window, not a new one.
    EXPECT_EQ(open("guide/page.html"), viewer);
    // Asking for the home page while the window is open keeps the page it already shows, as the
    // URL check below requires.
    KLHelpViewer::showHelpHome();
    EXPECT_EQ(KLHelpViewer::current(), viewer);
    EXPECT_EQ(viewer->currentURL(), pageURL("guide/page.html"));
    screenshot(*viewer, "helpStart");

    // Escape with its control-character text closes the window; events are processed so the close
    // finishes before current() is checked, and a new request then opens a fresh window.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(viewer, &escape);
    QApplication::processEvents();
    EXPECT_EQ(KLHelpViewer::current(), nullptr);
    EXPECT_NE(open(), nullptr);
}

TEST_F(KLHelpViewerTest, LoadPageFollowsPathsAnchorsAndReloads)
{
    KLHelpViewer* viewer = open();
    struct Case {
        const char* page;
        bool force;
        QString title;
        QString url;
    };
    // Trace: the first load drops the #part anchor and lands on guide/page.html; the repeat and
    // the forced reload stay there; a missing page shows the error page, whose URL is not checked.
    // anchorToShow is empty after every load.
    const Case cases[] = {
        {"guide/page.html#part", false, "Guide", "guide/page.html"},
        {"guide/page.html#part", false, "Guide", "guide/page.html"},
        {"guide/page.html", true, "Guide", "guide/page.html"},
        {"index.html", false, "Start", "index.html"},
        {"missing.html", false, "Error", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        viewer->loadPage(c.page, c.force);
        EXPECT_EQ(viewer->windowTitle(), c.title);
        EXPECT_TRUE(viewer->anchorToShow().isEmpty());
        if (!c.url.isEmpty())
            EXPECT_EQ(viewer->HTMLViewer1().currentPageURL(), pageURL(c.url));
    }
    // The error page names the requested file and the folder it looked in, en.lproj from the
    // fixture's development region.
    EXPECT_TRUE(viewer->HTMLViewer1().pageSource().contains("Unable to display \"missing.html\""));
    EXPECT_TRUE(viewer->HTMLViewer1().pageSource().contains("doesn't exist in the folder \"en.lproj/\"."));
    screenshot(*viewer, "helpError");

    // The error page is a step of its own over the page it was asked from.
    viewer->navButtons_Pressed(0);
    EXPECT_EQ(viewer->windowTitle(), "Start");
    viewer->navButtons_Pressed(0);
    EXPECT_EQ(viewer->windowTitle(), "Guide");
    // With option held, back from Guide lands on Start again.
    option = true;
    viewer->navButtons_Pressed(0);
    EXPECT_EQ(viewer->windowTitle(), "Start");
    // Option stays set, so both keys are held here; that shows the book's information page, which
    // carries the title from its Info.plist.
    command = true;
    viewer->navButtons_Pressed(0);
    EXPECT_EQ(viewer->windowTitle(), "Help Information");
    EXPECT_TRUE(viewer->HTMLViewer1().pageSource().contains("Title:      The Manual"));
    screenshot(*viewer, "helpInformation");
}

TEST_F(KLHelpViewerTest, LinksLeaveForTheBrowserOrAMailOrLoadInside)
{
    urlRecorder recorder;
    KLHelpViewer* viewer = open();
    struct Case {
        QString link;
        QString handedOut; // empty: loads in the viewer
        QString title;
    };
    // Web links go out with scheme and host as QUrl normalises them, so the upper-case link is
    // expected in lower case. reportError links become a mail to the support address in the
    // fixture's Info.plist. Relative links load inside, and one climbing out of the content folder
    // shows the error page.
    const Case cases[] = {
        {"https://example.com/a", "https://example.com/a", "Start"},
        {"HTTP://EXAMPLE.COM/", "http://example.com/", "Start"},
        {"reportError:Bad%20page", "mailto:support@example.com", "Start"},
        {"guide/page.html#part", {}, "Guide"},
        {"../../../Info.plist", {}, "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // Each case starts from a forced load of the start page with an empty record, so a title
        // of Start means the viewer stayed where it was.
        viewer->loadPage("index.html", true);
        recorder.urls.clear();
        viewer->HTMLViewer1().followLink(QUrl(c.link));
        EXPECT_EQ(viewer->windowTitle(), c.title);
        if (c.handedOut.isEmpty()) {
            EXPECT_TRUE(recorder.urls.isEmpty());
        } else {
            ASSERT_EQ(recorder.urls.size(), 1);
            // Only the start is compared, since the mail carries a query after the address.
            EXPECT_TRUE(recorder.urls[0].toString().startsWith(c.handedOut)) << recorder.urls[0].toString().toStdString();
        }
    }
    // The report mail carries the link's text as its body.
    viewer->HTMLViewer1().followLink(QUrl("reportError:Bad%20page"));
    ASSERT_FALSE(recorder.urls.isEmpty());
    // The query is read fully decoded, so the link's %20 must appear as a space.
    EXPECT_TRUE(recorder.urls.last().query(QUrl::FullyDecoded).contains("Bad page"));
    EXPECT_TRUE(recorder.urls.last().query(QUrl::FullyDecoded).contains("HelpViewer error"));
}

TEST_F(KLHelpViewerTest, ABrokenBookShowsWhyAndLoadErrorsAreReported)
{
    // Without the book's Info.plist the book cannot be read, so even the start page shows an error
    // page with a report link naming the fixture's publisher.
    QFile::remove(root.filePath("share/nocturo/Manual.help/Contents/Info.plist"));
    KLHelpViewer* viewer = open();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Error");
    EXPECT_TRUE(viewer->HTMLViewer1().pageSource().contains("missing it's \"Info.plist\" file"));
    EXPECT_TRUE(viewer->HTMLViewer1().pageSource().contains("Click here to report this error to Kelvane"));

    LogLines log;
    // An error reported by the web view while the error page is shown keeps that page and writes
    // exactly one log line.
    viewer->HTMLViewer1_Error(-999, "cancelled");
    EXPECT_EQ(viewer->windowTitle(), "Error");
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(KLHelpViewerTest, TheActionMenuZoomsGoesHomeAndCopiesTheSharingLink)
{
    KLHelpViewer* viewer = open("guide/page.html");
    // Captions of the action menu rows, with "-" standing for separators.
    const auto captions = [viewer] {
        QStringList list;
        for (const auto& row : viewer->actionMenuRows())
            list << row.caption;
        return list;
    };
    EXPECT_EQ(captions(), (QStringList{"Zoom In", "Zoom Out", "-", "Home", "-", "Help Info"}));
    // The copy row appears only while the static sharingLinkHeader is set. The link is that header
    // plus the percent-encoded page path, so guide/page.html becomes guide%2Fpage.html. The header
    // is cleared afterwards because it outlives the test.
    KLHelpViewer::sharingLinkHeader = "https://example.com/help?page=";
    EXPECT_EQ(captions(), (QStringList{"Zoom In", "Zoom Out", "-", "Home", "-", "Copy Sharing Link", "-", "Help Info"}));
    viewer->actionChosen("copy");
    EXPECT_EQ(QApplication::clipboard()->text(), "https://example.com/help?page=guide%2Fpage.html");
    KLHelpViewer::sharingLinkHeader.clear();

    // Two zoom-in steps must land on 1.4, and ten zoom-out steps must not push the zoom down to
    // 0.1 or below.
    viewer->actionChosen("zin");
    viewer->actionChosen("zin");
    EXPECT_DOUBLE_EQ(viewer->HTMLViewer1().pageZoom(), 1.4);
    for (int i = 0; i < 10; ++i)
        viewer->actionChosen("zot");
    EXPECT_GT(viewer->HTMLViewer1().pageZoom(), 0.1);
    // home and hbi are the action keys for the start page and the information page.
    viewer->actionChosen("home");
    EXPECT_EQ(viewer->windowTitle(), "Start");
    viewer->actionChosen("hbi");
    EXPECT_EQ(viewer->windowTitle(), "Help Information");
}

TEST(KLHelpViewerBook, TheShippedBookHoldsThePagesTheWindowsOpen)
{
    // Without the fixture, this test isolates the home folder and points the main bundle at the
    // staged build to read the shipped book. It then closes the window and resets the bundle root
    // itself.
    testsupport::TempHome home;
    ns::Bundle::setMainBundleRoot(NOCTURO_STAGE_DIR);
    KLHelpViewer::showHelpHome();
    KLHelpViewer* viewer = KLHelpViewer::current();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Nocturo Help");
    // Pages the windows link to must exist in the shipped book; a missing one would show the error
    // page.
    for (const char* page : {"interface/sleepCheck.html", "interface/sleepSettings.html",
                             "commonProblems/adminAccount.html", "index.html"}) {
        SCOPED_TRACE(page);
        viewer->loadPage(page, false);
        EXPECT_NE(viewer->windowTitle(), "Error");
    }
    viewer->show();
    QApplication::processEvents();
    EXPECT_TRUE(viewer->grab().save(NOCTURO_BINARY_DIR "/screenshots/helpBookStart.png"));
    KLHelpViewer::closeHelpViewer();
    QApplication::processEvents();
    ns::Bundle::setMainBundleRoot({});
}

}

#include "KLHelpViewerTest.moc"
