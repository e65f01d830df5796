/*
 * Tests help::checkHelpFolder, which decides whether a path is a folder of pages, a help book or
 * neither, and picks the folder's index page. It also tests help::missingPages and
 * help::missingPagesPageText, which list link targets that have no file and render that list as
 * HTML. The first test runs a table of folders built in one temporary directory and compares all
 * four FolderCheck fields for each.
 */
#include "help/helpFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders so paths such as "sub/b.html" work, then writes a minimal page.
void touchHelpFile(const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write("<html></html>");
}

TEST(helpFolder, AFolderIsCheckedInOrderAndItsIndexPageChosenByName)
{
    QTemporaryDir dir;
    // Makes a folder with the given files under dir and returns its path, so each case can be
    // built where the table lists it.
    const auto folderWith = [&dir](const QString& name, const QStringList& files) {
        const QString folder = dir.filePath(name);
        QDir().mkpath(folder);
        for (const QString& file : files)
            touchHelpFile(folder + '/' + file);
        return folder;
    };
    touchHelpFile(dir.filePath("page.html"));
    const QString elsewhere = folderWith("elsewhere", {"start.html"});
    const QString linked = folderWith("linked", {});
    // linked/contents.html is a symbolic link to a real file elsewhere, and its case expects it to
    // count as the index page.
    QFile::link(elsewhere + "/start.html", linked + "/contents.html");

    struct Case {
        QString folder;
        QString indexPageName; // empty: not shown as a folder of pages
        bool isHelpBook;
        QString message;
    };
    // Together the rows give the order of preference: index.html, index.htm, contents.html,
    // contents.htm. "both" shows that index.htm beats contents.html, and "last" shows that only
    // pages in the folder's root count.
    const Case cases[] = {
        {dir.filePath("gone"), {}, false, "gone is not a folder"},
        {dir.filePath("page.html"), {}, false, "page.html is not a folder"},
        {folderWith("both", {"contents.html", "index.htm"}), "index.htm", false, {}},
        {folderWith("all", {"contents.htm", "contents.html", "index.htm", "index.html"}), "index.html", false, {}},
        {folderWith("last", {"contents.htm", "sub/index.html"}), "contents.htm", false, {}},
        {linked, "contents.html", false, {}},
        {folderWith("Manual.HELP", {}), {}, true, {}},
        {folderWith("empty", {"page.html"}), {}, false, "Can't find an index page for \"empty\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const help::FolderCheck check = help::checkHelpFolder(c.folder);
        // ok is true exactly when no message is given.
        EXPECT_EQ(check.ok, c.message.isEmpty());
        EXPECT_EQ(check.isHelpBook, c.isHelpBook);
        EXPECT_EQ(check.indexPageName, c.indexPageName);
        EXPECT_EQ(check.message, c.message);
    }
    // Each kind of failure has its own explanation text.
    EXPECT_EQ(help::checkHelpFolder(dir.filePath("gone")).explanation, "Please use folders with KLHelpViewer.showFolder");
    EXPECT_EQ(help::checkHelpFolder(dir.filePath("empty")).explanation,
              "Please make sure that there is a page in the root with one of the following names index.html, "
              "index.htm, contents.html, contents.htm");
}

TEST(helpFolder, MissingPagesAreListedInTheOrderGiven)
{
    QTemporaryDir dir;
    const QString content = dir.filePath("en.lproj");
    for (const char* file : {"a.html", "sub/b.html", "with space.html"})
        touchHelpFile(content + '/' + file);
    EXPECT_TRUE(help::missingPages(content, {}).isEmpty());
    // The results keep the input order, are prefixed with the content folder's name, and leave out
    // existing pages. An anchor is stripped before the check, and an empty entry is reported as
    // the bare folder.
    EXPECT_EQ(help::missingPages(content, {"sub/c.html", "a.html", "sub/b.html#part", "with space.html", "gone.html", ""}),
              (QStringList{"en.lproj/sub/c.html", "en.lproj/gone.html", "en.lproj/"}));

    // Only the text after </style> is compared. true selects the "Built-in help" wording, and each
    // listed name is HTML-escaped.
    EXPECT_EQ(help::missingPagesPageText("en.lproj", true, {"en.lproj/x.html", "en.lproj/a&b <c>.html"})
                  .section("</style>", 1),
              "\n\t\t<link rel='stylesheet' href='../shared/searchResults.css' type='text/css'/>\n"
              "\t</head>\n"
              "\t<body>\n"
              "<h4>Missing pages</h4>\n"
              "<p>When checking within subfolder \"en.lproj\" of Built-in help</p><ul>\n"
              "<li>en.lproj/x.html</li>\n"
              "<li>en.lproj/a&amp;b &lt;c&gt;.html</li>\n"
              "</ul>\n"
              "\t</body>\n</html>");
    // false selects the "help folder" wording.
    const QString folderPage = help::missingPagesPageText("pages", false, {"pages/x.html"});
    EXPECT_TRUE(folderPage.contains("<title>Missing pages</title>"));
    EXPECT_TRUE(folderPage.contains("<p>When checking within subfolder \"pages\" of help folder</p><ul>"));
}

}
