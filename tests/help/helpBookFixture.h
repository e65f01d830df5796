/*
 * Each fixture owns a QTemporaryDir, so the book is deleted along with the fixture and every test
 * case can build a fresh one and spoil it. book(), path() and content() build every path from that
 * folder, and tests compare reader and checker results against these strings. writeFile lets tests
 * overwrite or add files. plist is static so tests can write an Info.plist without one of its
 * keys.
 */
#pragma once
// A help book in a temporary folder: "Manual.help" with an Info.plist, an en.lproj with
// a start page and one page with an anchor, and the shared style sheet beside it.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class helpBookFixture {
public:
    helpBookFixture()
    {
        // The start page name and book title set here are the values helpPagesTest expects from a
        // book that opens.
        writeFile(QStringLiteral("Contents/Info.plist"), plist(QStringLiteral("index.html"), QStringLiteral("The Manual")));
        // The start page contains the word "guide" and links to the anchored page, so the guide
        // page and the start page both show up under "Guide".
        writeFile(QStringLiteral("Contents/Resources/en.lproj/index.html"),
                  QStringLiteral("<html><head><title>Start</title></head><body><h1>Start</h1>"
                                 "<a href=\"guide/page.html#part\">guide</a></body></html>"));
        writeFile(QStringLiteral("Contents/Resources/en.lproj/guide/page.html"),
                  QStringLiteral("<html><head><title>Guide</title></head><body><h1>Guide</h1>"
                                 "<p><a name=\"part\"></a>Part</p></body></html>"));
        // The lexicon tests use only the content folder. The stylesheet test searches for exactly
        // this rule text.
        writeFile(QStringLiteral("Contents/Resources/shared/searchResults.css"),
                  QStringLiteral(".messageBox h2 { color: #123456 }"));
    }

    QString book() const { return dir_.filePath(QStringLiteral("Manual.help")); }
    QString path(const QString& relative) const { return book() + u'/' + relative; }
    QString content() const { return path(QStringLiteral("Contents/Resources/en.lproj")); }

    void writeFile(const QString& relative, const QString& text) const
    {
        const QString file = path(relative);
        // Creates any missing parent folders first. Neither open nor write is checked, so a
        // failure shows up only in the test that reads the file.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        // Truncate makes a rewrite of an existing file, such as Info.plist, replace its old
        // content completely.
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(text.toUtf8());
    }

    static QString plist(const QString& accessPath, const QString& title)
    {
        QString entries;
        // Only a null string leaves a key out. An empty but non-null string still writes the key
        // with an empty value.
        if (!accessPath.isNull())
            entries += QStringLiteral("<key>HPDBookAccessPath</key><string>%1</string>").arg(accessPath);
        if (!title.isNull())
            entries += QStringLiteral("<key>HPDBookTitle</key><string>%1</string>").arg(title);
        // These fixed values come back on the information page as the identifier and as "2.1 (7)".
        entries += QStringLiteral("<key>CFBundleIdentifier</key><string>com.example.manual</string>"
                                  "<key>CFBundleShortVersionString</key><string>2.1</string>"
                                  "<key>CFBundleVersion</key><string>7</string>");
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>") + entries +
               QStringLiteral("</dict></plist>\n");
    }

private:
    QTemporaryDir dir_;
};
