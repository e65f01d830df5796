// The staged desktop entry, MIME package and icon: the desktop opens with Nocturo exactly
// the document types the program itself takes as its documents.
#include "kit/FileTypeGroup1.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Every file these tests read is found through this prefix, which the build supplies as
// NOCTURO_STAGE_DIR.
const QString kStagedShare = QStringLiteral(NOCTURO_STAGE_DIR "/share");

// Collects the MIME types of every document type into one set. The comparisons below then ignore
// order, and a MIME type shared by two document types counts once.
QSet<QString> documentMimeTypes()
{
    QSet<QString> types;
    for (const FileTypeGroup1::FileType& type : FileTypeGroup1::documentTypes().types())
        for (const QString& mime : type.mimeTypes)
            types.insert(mime);
    return types;
}

// The entry's keys of its [Desktop Entry] group.
QHash<QString, QString> desktopEntry(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty hash, which the first test stops on with
    // ASSERT_FALSE.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QString> keys;
    // Keys count only inside the [Desktop Entry] group. Every group header resets this flag, so
    // keys under a later group, such as an action's Name or Exec, are never collected.
    bool inGroup = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Only the first '=' splits the line, so "Exec = Nocturo %F" gives key "Exec" and value
        // "Nocturo %F". A line without '=' or starting with it (equals <= 0) is skipped, and a
        // repeated key keeps its last value.
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0)
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

TEST(DesktopEntry, NamesTheProgramAndItsDocumentTypes)
{
    const QHash<QString, QString> entry =
        desktopEntry(kStagedShare + QStringLiteral("/applications/com.kelvane.nocturo.desktop"));
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_EQ(entry.value("Type"), QStringLiteral("Application"));
    EXPECT_EQ(entry.value("Name"), QStringLiteral("Nocturo"));
    EXPECT_EQ(entry.value("Exec"), QStringLiteral("Nocturo %F"));
    EXPECT_EQ(entry.value("Icon"), QStringLiteral("com.kelvane.nocturo"));
    EXPECT_EQ(entry.value("Categories"), QStringLiteral("Utility;System;"));
    // SkipEmptyParts drops the empty piece after the trailing ';', so "a;b;" gives {a, b}. The
    // trailing ';' itself is checked separately on the last line of this test.
    const QStringList mimeTypes = entry.value("MimeType").split(u';', Qt::SkipEmptyParts);
    EXPECT_EQ(QSet<QString>(mimeTypes.begin(), mimeTypes.end()), documentMimeTypes());
    EXPECT_TRUE(entry.value("MimeType").endsWith(u';'));
}

TEST(DesktopEntry, MimePackageDeclaresEachDocumentTypeWithItsPattern)
{
    QFile file(kStagedShare + QStringLiteral("/mime/packages/com.kelvane.nocturo.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QHash<QString, QStringList> globs;
    QHash<QString, QString> comments;
    // Holds the type attribute of the latest mime-type element, so glob and comment elements are
    // filed under whichever mime-type precedes them.
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            current = xml.attributes().value("type").toString();
        else if (xml.name() == QLatin1String("glob"))
            globs[current] << xml.attributes().value("pattern").toString();
        else if (xml.name() == QLatin1String("comment"))
            comments[current] = xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Only types with at least one glob become keys here, so a type declared without a pattern
    // counts as missing.
    EXPECT_EQ(QSet<QString>(globs.keyBegin(), globs.keyEnd()), documentMimeTypes());
    for (const FileTypeGroup1::FileType& type : FileTypeGroup1::documentTypes().types()) {
        SCOPED_TRACE(type.name.toStdString());
        // Each document type is looked up by its first MIME type, and its globs must equal
        // patterns() in the same order.
        EXPECT_EQ(globs.value(type.mimeTypes.front()), type.patterns());
        EXPECT_EQ(comments.value(type.mimeTypes.front()), type.displayName);
    }

    // The desktop's own tool reads the package (where it is installed).
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // Skipping marks the remaining check skipped rather than failed; the checks above have already
    // run.
    if (tool.isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    // A scratch folder laid out with a packages subfolder lets the tool build a database without
    // touching the user's own.
    QTemporaryDir mime;
    ASSERT_TRUE(QDir().mkpath(mime.filePath("packages")));
    ASSERT_TRUE(QFile::copy(file.fileName(), mime.filePath("packages/com.kelvane.nocturo.xml")));
    QProcess update;
    update.start(tool, {mime.path()});
    ASSERT_TRUE(update.waitForFinished(30000));
    EXPECT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();
    // update-mime-database writes one media/subtype.xml per declared type, so a missing file means
    // the tool did not accept that type.
    for (const QString& type : documentMimeTypes())
        EXPECT_TRUE(QFile::exists(mime.filePath(type + QStringLiteral(".xml")))) << type.toStdString();
}

TEST(DesktopEntry, TheIconDraws)
{
    QSvgRenderer icon(kStagedShare + QStringLiteral("/icons/hicolor/scalable/apps/com.kelvane.nocturo.svg"));
    ASSERT_TRUE(icon.isValid());
    QImage picture(256, 256, QImage::Format_ARGB32);
    // Starting fully transparent means any pixel the SVG leaves undrawn keeps alpha 0.
    picture.fill(Qt::transparent);
    {
        // The painter is scoped so that painting ends before the pixels are read and the picture
        // is saved.
        QPainter painter(&picture);
        icon.render(&painter);
    }
    // The night sky fills the middle; the corners stay clear.
    EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 0);
    // The point 20 pixels in from the left edge, at mid-height, must be fully opaque.
    EXPECT_EQ(qAlpha(picture.pixel(20, 128)), 255);
    // The rendering is also written under the build folder, and a failed save fails the test.
    const QString shot = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/com.kelvane.nocturo-icon.png");
    QDir().mkpath(QFileInfo(shot).absolutePath());
    EXPECT_TRUE(picture.save(shot));
}

}
