/*
 * Table tests for name and path helpers and for type identifiers. They cover splitting at the last
 * dot, building file URLs, shortening paths under home to ~, and cutting a leading ancestor
 * string. They also map extensions to identifiers, check conformance between identifiers, and
 * identify real files, where the contents of an existing file decide and a missing file goes by
 * its extension.
 */
#include "kit/KIVFileNames.h"
#include "kit/KIVTypeIdentifiers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

TEST(KIVFileNames, NameParts)
{
    struct Case {
        const char* name;
        const char* withoutExtension;
        const char* extension;
    };
    // Names split at the last dot. A leading dot gives an empty base with the rest as the
    // extension, and a trailing dot gives an empty extension.
    const Case cases[] = {
        {"archive.tar.gz", "archive.tar", "gz"},
        {".hidden", "", "hidden"},
        {"notes.", "notes", ""},
        {"README", "README", ""},
        {"a.b", "a", "b"},
        {"", "", ""},
        {"Résumé.pdf", "Résumé", "pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(KIV::nameWithoutExtension(name), QString::fromUtf8(c.withoutExtension));
        EXPECT_EQ(KIV::nameExtension(name), QString::fromUtf8(c.extension));
        // The folder name contains a dot, so the QFileInfo overloads must look only at the last
        // path component.
        const QFileInfo file(QStringLiteral("/some/folder.d/") + name);
        EXPECT_EQ(KIV::nameWithoutExtension(file), QString::fromUtf8(c.withoutExtension));
        EXPECT_EQ(KIV::nameExtension(file), QString::fromUtf8(c.extension));
    }
}

TEST(KIVFileNames, FileURLs)
{
    QTemporaryDir dir;
    // A folder's URL ends with a slash and must match Qt's fully encoded form.
    EXPECT_EQ(KIV::NSURL(QFileInfo(dir.path()))->absoluteString(), QUrl::fromLocalFile(dir.path() + u'/').toString(QUrl::FullyEncoded));
    // The path need not exist, and the space is encoded as %20.
    EXPECT_EQ(KIV::NSURL(QFileInfo(QStringLiteral("/tmp/a b.json")))->absoluteString(), QStringLiteral("file:///tmp/a%20b.json"));
}

TEST(KIVFileNames, ShortPathAndAncestors)
{
    const QString home = QDir::homePath();
    // Home alone becomes ~, and the match ignores case. A path outside home comes back unchanged.
    EXPECT_EQ(KIV::shortpath(home), QStringLiteral("~"));
    EXPECT_EQ(KIV::shortpath(home + QStringLiteral("/Downloads/update.zip")), QStringLiteral("~/Downloads/update.zip"));
    EXPECT_EQ(KIV::shortpath(home.toUpper() + QStringLiteral("/x")), QStringLiteral("~/x"));
    EXPECT_EQ(KIV::shortpath(QStringLiteral("/private/tmp/x")), QStringLiteral("/private/tmp/x"));

    struct Case {
        const char* path;
        const char* ancestor;
        const char* expected;
    };
    // The ancestor is cut as plain text rather than by path component, so "/Help/Bookshelf/x"
    // keeps "shelf/x". The match ignores case. An empty ancestor, a path that does not match, or a
    // path shorter than the ancestor comes back whole.
    const Case cases[] = {
        {"/Help/Book/a/b.html", "/Help/Book", "/a/b.html"},
        {"/Help/Bookshelf/x", "/Help/Book", "shelf/x"},
        {"/help/book/a.html", "/Help/Book", "/a.html"},
        {"/Other/a.html", "/Help/Book", "/Other/a.html"},
        {"/Help/Book/a.html", "", "/Help/Book/a.html"},
        {"/Help", "/Help/Book", "/Help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(KIV::pathRemoveAncestors(QString::fromUtf8(c.path), QString::fromUtf8(c.ancestor)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(KIVTypeIdentifiers, IdentifiersForExtensions)
{
    struct Case {
        const char* extension;
        const char* uti;
    };
    // Lookup ignores case and uses the text after the last dot, so "Night.sleepEvent" and ".json"
    // work. png maps to a MIME-style name, and unknown or empty input gives an empty string.
    const Case cases[] = {
        {"sh", "public.shell-script"},
        {"zip", "public.zip-archive"},
        {"ZIP", "public.zip-archive"},
        {"pkg", "com.apple.installer-package-archive"},
        {"sleepHistory", "com.kelvane.nocturo-sleepHistory"},
        {"Night.sleepEvent", "com.kelvane.nocturo-sleepEvent"},
        {"json", "public.json"},
        {".json", "public.json"},
        {"report.json", "public.json"},
        {"txt", "public.plain-text"},
        {"png", "image/png"},
        {"no-such-extension", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(KIV::UTIForExtension(QString::fromUtf8(c.extension)), QString::fromUtf8(c.uti));
    }
}

TEST(KIVTypeIdentifiers, Conformance)
{
    struct Case {
        const char* uti;
        QStringList types;
        bool conforms;
    };
    // True when the identifier conforms to any listed type, and an empty list gives false. Case is
    // ignored, and conformance follows parents (shell-script to plain-text, sleepHistory to
    // public.data) but not the other way. MIME-style names take part too, while public.folder does
    // not conform to public.data.
    const Case cases[] = {
        {"public.zip-archive", {"PUBLIC.ZIP-ARCHIVE"}, true},
        {"public.zip-archive", {}, false},
        {"public.zip-archive", {"public.archive"}, true},
        {"public.zip-archive", {"public.shell-script", "public.data"}, true},
        {"public.shell-script", {"public.plain-text"}, true},
        {"public.shell-script", {"public.zip-archive"}, false},
        {"com.kelvane.nocturo-sleepHistory", {"public.data"}, true},
        {"com.kelvane.nocturo-sleepHistory", {"public.zip-archive"}, false},
        {"public.plain-text", {"public.shell-script"}, false},
        {"image/png", {"public.data"}, true},
        {"image/png", {"public.item"}, true},
        {"text/x-csrc", {"public.plain-text"}, true},
        {"public.folder", {"public.data"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uti << " to " << c.types.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(KIV::UTTypeConformsTo(QString::fromUtf8(c.uti), c.types), c.conforms);
    }
}

TEST(KIVTypeIdentifiers, ExistingFilesAreAskedMissingOnesGoByExtension)
{
    QTemporaryDir dir;
    // The QFile closes when the lambda returns, so the bytes are on disk before UTI reads them.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QFileInfo(f.fileName());
    };
    // No extension: the contents decide.
    const QFileInfo script = write(QStringLiteral("wake"), "#!/bin/sh\necho awake\n");
    EXPECT_EQ(KIV::UTI(script), QStringLiteral("public.shell-script"));
    EXPECT_TRUE(KIV::UTTypeConformsTo(KIV::UTI(script), {QStringLiteral("public.shell-script")}));
    // The kit's own extension gives its own identifier and the description "Nocturo History".
    const QFileInfo history = write(QStringLiteral("Backup.sleepHistory"), "SQLite format 3");
    EXPECT_EQ(KIV::UTI(history), QStringLiteral("com.kelvane.nocturo-sleepHistory"));
    EXPECT_EQ(KIV::UTIDescription(history), QStringLiteral("Nocturo History"));
    EXPECT_EQ(KIV::UTI(QFileInfo(dir.path())), QStringLiteral("public.folder"));

    // report.json is never written, so the extension alone decides.
    const QFileInfo missing(dir.filePath(QStringLiteral("report.json")));
    EXPECT_EQ(KIV::UTI(missing), QStringLiteral("public.json"));
    EXPECT_FALSE(KIV::UTIDescription(missing).isEmpty());
    // An unknown extension on a missing file gives an empty description.
    EXPECT_EQ(KIV::UTIDescription(QFileInfo(dir.filePath(QStringLiteral("x.no-such-extension")))), QString());
}

}
