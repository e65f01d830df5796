/*
 * Tests the help viewer's page logic without a window. help::openHelpBook checks a book's layout
 * and picks its language folder, and help::builtInHelpBook finds the book named in the
 * application's Info.plist. help::resolvePage maps a link onto a file inside the content, and
 * help::routeFor decides who handles a URL. The HTML builders make the error, information and
 * escaped pages. Most tests are tables whose cases build a fresh helpBookFixture, so damage done
 * by one case cannot reach the next.
 */
#include "help/helpPages.h"

#include "bridge/nsSystem.h"
#include "helpBookFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

using help::LinkRoute;

TEST(helpBook, OpeningABookChecksItsLayoutInOrder)
{
    // spoil damages the fixture before it is opened. Message and explanation are compared by
    // prefix only, because the rest holds temporary paths.
    struct Case {
        const char* name;
        std::function<void(helpBookFixture&)> spoil;
        QString message; // empty: the book opens
        QString explanationStart;
    };
    const Case cases[] = {
        {"complete", [](helpBookFixture&) {}, {}, {}},
        {"no folder", [](helpBookFixture& f) { QDir(f.book()).removeRecursively(); },
         "The help book doesn't exist at \"/Manual.help\".", {}},
        {"a file", [](helpBookFixture& f) {
             QDir(f.book()).removeRecursively();
             QFile file(f.book());
             file.open(QIODevice::WriteOnly);
         },
         "The help book is not a folder \"/Manual.help\".", {}},
        {"no Info.plist", [](helpBookFixture& f) { QFile::remove(f.path("Contents/Info.plist")); },
         "The Help Book is missing it's \"Info.plist\" file", "The file was not found at \"/Manual.help/Contents/Info.plist\"."},
        {"unreadable Info.plist", [](helpBookFixture& f) { f.writeFile("Contents/Info.plist", "not a plist"); },
         "Unable to read the Help Book contents", {}},
        {"no start page", [](helpBookFixture& f) { f.writeFile("Contents/Info.plist", helpBookFixture::plist({}, "T")); },
         "HPDBookAccessPath is NIL", "The value for \"HPDBookAccessPath\" is \""},
        {"no Resources", [](helpBookFixture& f) { QDir(f.path("Contents/Resources")).removeRecursively(); },
         "There are no \"Resources\" for this helpBook", "No Resources found at \""},
        {"no language", [](helpBookFixture& f) { QDir(f.content()).removeRecursively(); },
         "Help Book content not found for \"fr_FR\", nor a default value either.", "We even checked for \"\""},
        {"language is a file", [](helpBookFixture& f) {
             QDir(f.content()).removeRecursively();
             f.writeFile("Contents/Resources/en.lproj", "x");
         },
         "Help Book content \"en.lproj\" should be a folder and not a ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        helpBookFixture fixture;
        c.spoil(fixture);
        // Passing the folder that holds the book makes the messages show short, stable paths.
        const QString resources = QFileInfo(fixture.book()).absolutePath();
        const help::BookContent book = help::openHelpBook(fixture.book(), resources, "fr_FR", {});
        EXPECT_EQ(book.ok, c.message.isEmpty());
        EXPECT_TRUE(book.message.startsWith(c.message)) << book.message.toStdString();
        EXPECT_TRUE(book.explanation.startsWith(c.explanationStart)) << book.explanation.toStdString();
        // A book that opens reports the values written by the fixture's Info.plist, plus the
        // absolute path of its en.lproj folder.
        if (book.ok) {
            EXPECT_EQ(book.indexPageName, "index.html");
            EXPECT_EQ(book.title, "The Manual");
            EXPECT_EQ(book.localizedContent, fixture.content());
        }
    }
}

TEST(helpBook, TheLanguageFolderFollowsLocaleLanguageRegionThenTheFirstOne)
{
    struct Case {
        QStringList folders;
        QString locale;
        QString region;
        QString chosen;
    };
    // The rows give the order of choice: the full locale, then its language part, then the region
    // argument, then a fallback. In the last row "de" is chosen even though "it" is created first.
    const Case cases[] = {
        {{"en_GB", "en"}, "en_GB", {}, "en_GB"},
        {{"en", "de"}, "en_GB", {}, "en"},
        {{"en", "de"}, "fr_FR", "en", "en"},
        {{"de"}, "fr_FR", {}, "de"},
        {{"it", "de"}, "fr_FR", "es", "de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.toStdString() + " " + c.folders.join(',').toStdString());
        helpBookFixture fixture;
        // Removes the fixture's en.lproj so only the case's folders exist.
        QDir(fixture.content()).removeRecursively();
        for (const QString& folder : c.folders)
            QDir().mkpath(fixture.path("Contents/Resources/" + folder + ".lproj"));
        const help::BookContent book = help::openHelpBook(fixture.book(), {}, c.locale, c.region);
        EXPECT_TRUE(book.ok);
        EXPECT_EQ(QFileInfo(book.localizedContent).fileName(), c.chosen + ".lproj");
    }
}

// builtInHelpBook reads CFBundleHelpBookFolder from share/nocturo/Info.plist under the main bundle
// root and adds ".help" when the name lacks it. A missing key and a missing folder each give their
// own error.
TEST(helpBook, TheBuiltInBookIsNamedByTheApplication)
{
    struct Case {
        const char* entry; // nullptr: no key
        bool bookThere;
        QString error;
    };
    const Case cases[] = {
        {nullptr, false, "No CFBundleHelpBookFolder in the \"Info.plist\" file of the application."},
        {"Manual", false, "Unable to find the help book \"Manual.help\" in the application bundle."},
        {"Manual", true, {}},
        {"Manual.help", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry ? c.entry : "none");
        QTemporaryDir root;
        QDir().mkpath(root.filePath("share/nocturo"));
        QFile info(root.filePath("share/nocturo/Info.plist"));
        info.open(QIODevice::WriteOnly);
        info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>");
        if (c.entry)
            info.write(QByteArray("<key>CFBundleHelpBookFolder</key><string>") + c.entry + "</string>");
        info.write("</dict></plist>\n");
        info.close();
        if (c.bookThere)
            QDir().mkpath(root.filePath("share/nocturo/Manual.help"));
        // Points the main bundle at the temporary root, and resets it right after the call so
        // other tests see the default bundle.
        ns::Bundle::setMainBundleRoot(root.path());
        QString error;
        const QString book = help::builtInHelpBook(error);
        ns::Bundle::setMainBundleRoot({});
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(book.isEmpty(), !c.bookThere);
    }
}

TEST(helpPages, PagePathsStayInsideTheContent)
{
    helpBookFixture fixture;
    struct Case {
        QString path;
        QString file; // relative to the content; empty: error page
        QString anchor;
        QString message;
        QString explanation;
    };
    // The anchor is split off at the first '#', so "a#b" keeps its second '#'. A missing file is
    // named without its folders. "../../Info.plist" reaches the book's existing
    // Contents/Info.plist but is still refused, because it lies outside the content folder.
    const Case cases[] = {
        {"index.html", "index.html", {}, {}, {}},
        {"guide/page.html#part", "guide/page.html", "part", {}, {}},
        {"guide/page.html#a#b", "guide/page.html", "a#b", {}, {}},
        {"missing.html", {}, {}, "Unable to display \"missing.html\"",
         "The file \"missing.html\" doesn't exist in the folder \"en.lproj/\"."},
        {"guide/none.html#x", {}, "x", "Unable to display \"none.html\"",
         "The file \"none.html\" doesn't exist in the folder \"en.lproj/guide/\"."},
        {"../../Info.plist", {}, {}, "Unable to display \"Info.plist\"", {}},
        {"", {}, {}, "Unable to display \"\"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const help::PageTarget target = help::resolvePage(fixture.content(), c.path);
        // A found file comes back as an absolute path under the content folder, and an error page
        // gives a null file.
        EXPECT_EQ(target.file, c.file.isEmpty() ? QString() : fixture.content() + '/' + c.file);
        EXPECT_EQ(target.anchor, c.anchor);
        EXPECT_EQ(target.message, c.message);
        // The explanation is checked only where the row gives one, because the other rows show
        // temporary paths.
        if (!c.explanation.isEmpty())
            EXPECT_EQ(target.explanation, c.explanation);
    }
}

TEST(helpPages, LinksGoToTheSystemAMailOrTheViewer)
{
    struct Case {
        const char* url;
        LinkRoute route;
    };
    // Scheme matching ignores case. http, https and x-apple.systempreferences open in the system,
    // and reportError starts a report. mailto, file and ftp all load in the viewer.
    const Case cases[] = {
        {"https://example.com/", LinkRoute::System},  {"HTTP://EXAMPLE.COM", LinkRoute::System},
        {"x-apple.systempreferences:x", LinkRoute::System}, {"reportError:Bad%20page", LinkRoute::ReportError},
        {"REPORTERROR:x", LinkRoute::ReportError},   {"mailto:someone@example.com", LinkRoute::Load},
        {"file:///tmp/a.html", LinkRoute::Load},     {"ftp://example.com", LinkRoute::Load},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(help::routeFor(c.url), c.route);
    }
    // The report body is the percent-decoded text after "reportError:", with newlines and angle
    // brackets restored.
    EXPECT_EQ(help::reportBodyFromURL("reportError:Bad%20page%0A%3Cx%3E"), "Bad page\n<x>");
}

TEST(helpPages, TheErrorPageEscapesItsTextsAndOffersAReportOnlyWithAPublisher)
{
    // The arguments are message, explanation, publisher name and mail address. Both texts are
    // HTML-escaped in the page.
    const QString withLink = help::errorPageText("a <b> & c", "why > not", "Kelvane", "support@example.com");
    EXPECT_TRUE(withLink.contains("<title>Error</title>"));
    EXPECT_TRUE(withLink.contains(QString::fromUtf8("<h2>\u26A0\uFE0F a &lt;b&gt; &amp; c</h2>")));
    EXPECT_TRUE(withLink.contains("<p>why &gt; not</p><p><a href=\"reportError:"));
    EXPECT_TRUE(withLink.contains("\">Click here to report this error to Kelvane</a></p>"));
    // The report carries the texts as typed.
    const qsizetype start = withLink.indexOf("reportError:");
    const QString link = withLink.mid(start, withLink.indexOf('"', start) - start);
    // The decoded report gives the raw message and explanation after a fixed prefix, separated by
    // a newline.
    EXPECT_EQ(help::reportBodyFromURL(link), "HelpViewer ran into an error: a <b> & c\nwhy > not");

    // If either the name or the mail address is empty, there is no report link and the paragraph
    // is left empty.
    for (const auto& [name, mail] : {std::pair<QString, QString>{"", "support@example.com"}, {"Kelvane", ""}}) {
        const QString page = help::errorPageText("m", "", name, mail);
        EXPECT_FALSE(page.contains("reportError:"));
        EXPECT_TRUE(page.contains("\t\t\t\t<p></p>\n"));
    }
    // Pins the UTF-8 size of the shared page template, so any edit to these three constants shows
    // up here.
    EXPECT_EQ((help::kPageHead + '\n' + help::kMessageBox + '\n' + help::kPageEnd).toUtf8().size(), 1826);
}

TEST(helpPages, EscapingReplacesEachSpecialCharacterOnce)
{
    struct Case {
        QString text;
        QString escaped;
    };
    // '&' is replaced before the other characters, so an existing entity is escaped again, as in
    // "&amp;lt;". Quotes and non-ASCII characters stay unchanged.
    const Case cases[] = {
        {"a < b && c > d", "a &lt; b &amp;&amp; c &gt; d"},
        {"&lt;", "&amp;lt;"},
        {"", ""},
        {"\"quoted\" 'text' \u00e9", "\"quoted\" 'text' \u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(help::textPreapreForHTML(c.text), c.escaped);
    }
}

TEST(helpPages, TheBookStyleSheetIsInlinedOnlyFromInsideTheBook)
{
    helpBookFixture fixture;
    const QString page = help::errorPageText("m", "e", {}, {});
    const QString base = fixture.content() + "/index.html";
    // The third argument is the root the stylesheet must lie under. The page's shared stylesheet
    // sits under the book's Contents/Resources, so only the book root allows it to be inlined.
    EXPECT_TRUE(help::inlineBookStyleSheet(page, base, fixture.book()).contains(".messageBox h2 { color: #123456 }"));
    // With the content folder as root the stylesheet lies outside it, so the page comes back
    // unchanged, as it does for an unrelated base path.
    EXPECT_EQ(help::inlineBookStyleSheet(page, base, fixture.content()), page);
    EXPECT_EQ(help::inlineBookStyleSheet(page, "/tmp/dumbness.html", {}), page);
}

TEST(helpPages, TheInformationPageDescribesBookViewerAndSystem)
{
    helpBookFixture fixture;
    const QString appPath = QFileInfo(fixture.book()).absolutePath();
    // The fields are the book, its content folder, the application path, the system locale and the
    // OS version text.
    const QStringList lines = help::informationLines({fixture.book(), fixture.content(), appPath, "en_GB", "Version 12.6"});
    ASSERT_EQ(lines.size(), 17);
    const QStringList expectedStart{"<pre>",
                                    "# Help Book",
                                    "Title:      The Manual",
                                    "Index:      index.html",
                                    "Identifier: com.example.manual",
                                    "Version:    2.1 (7)",
                                    "Language:   en"};
    EXPECT_EQ(lines.mid(0, 7), expectedStart);
    // The published line depends on the file's date, so only its label is checked. "Where" stays
    // empty for this layout.
    EXPECT_TRUE(lines[7].startsWith("Published:  "));
    EXPECT_EQ(lines[8], "Where:      ");
    EXPECT_EQ(lines.mid(9), (QStringList{"", "# KLHelpViewer", "Version:    1.0 (0.1)", "", "# System",
                                         "Language:   en_GB", "OS Version: Version 12.6", "</pre>"}));

    // With no book path, the first section holds only this notice.
    const QStringList noBook = help::informationLines({{}, {}, appPath, "en_GB", "12"});
    EXPECT_EQ(noBook.mid(0, 3), (QStringList{"<pre>", "# Help Book",
                                             "This is not a valid Apple Help Book, no \"Info.plist\" file was found."}));

    // With Info.plist removed the fields go blank, and the version line keeps its bare " ()"
    // format.
    QFile::remove(fixture.path("Contents/Info.plist"));
    const QStringList unreadable = help::informationLines({fixture.book(), fixture.content(), appPath, "en", "12"});
    EXPECT_EQ(unreadable[2], "Title:      ");
    EXPECT_EQ(unreadable[5], "Version:     ()");

    // The lines are joined with newlines inside the page body, with no newline after the last one.
    const QString page = help::informationPageText(lines);
    EXPECT_TRUE(page.contains("<title>Help Information</title>"));
    EXPECT_TRUE(page.contains("\t<body><pre>\n# Help Book"));
    EXPECT_TRUE(page.endsWith("</pre>\t</body>\n</html>"));
}

}
