/*
 * Tests a JSON save that writes the data and then renames it over the destination, along with
 * OpenAsJSONItem, which reads a file back. atomicSaveLocation and atomicSaveReplace split the same
 * save into two halves for callers that write their own bytes. Every test works inside a temporary
 * folder owned by the fixture. After each step the test lists that folder, so a temporary file or
 * folder left behind by a save makes the test fail.
 */
#include "kit/KIVAtomicSave.h"

#include "KitFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class KIVAtomicSave : public KitFixture {
protected:
    // Lists hidden entries as well, leaving out only . and .., so a hidden temporary file left
    // over from a save still shows up.
    QStringList entries() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // If the file cannot be opened, this records a non-fatal failure and returns an empty array,
    // so the comparison that follows fails as well.
    QByteArray read(const QString& path) const
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Created with the fixture and removed with it, so each test starts from an empty folder.
    QTemporaryDir dir_;
};

TEST_F(KIVAtomicSave, WritesAndReadsBackLeavingNothingBehind)
{
    const QFileInfo file(dir_.filePath(QStringLiteral("KLWindowRestoration.json")));
    // The title mixes non-ASCII letters, so the equality check after reading back also covers text
    // encoding in both directions.
    const QJsonArray windows{QJsonObject{{QStringLiteral("classIdentifier"), QStringLiteral("sleepHistoryViewer")},
                                         {QStringLiteral("title"), QStringLiteral("Nächte – 夜")}}};
    QString error;
    // Saves twice to the same path, compact and then indented, so the second pass also replaces an
    // existing file.
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        ASSERT_TRUE(KIV::writeToFile(windows, file, error, compact)) << error.toStdString();
        const QByteArray text = read(file.absoluteFilePath());
        // Compact output holds no newline at all, while indented output holds at least one.
        EXPECT_EQ(text.contains('\n'), !compact);
        // The file must begin directly with the JSON text, without that three-byte prefix.
        EXPECT_FALSE(text.startsWith("\xEF\xBB\xBF"));
        const auto back = KIV::OpenAsJSONItem(file, error);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, QJsonValue(windows));
        // Only the destination is left in the folder after each pass, so whatever the save wrote
        // in between was renamed or removed.
        EXPECT_EQ(entries(), QStringList{QStringLiteral("KLWindowRestoration.json")});
    }
}

TEST_F(KIVAtomicSave, ReplacingKeepsPermissionsAndFailuresKeepTheOldFile)
{
    const QString path = dir_.filePath(QStringLiteral("feed.json"));
    QString error;
    ASSERT_TRUE(KIV::writeToFile(QJsonObject{{QStringLiteral("v"), 1}}, QFileInfo(path), error, true));
    // Owner-only permissions are set between the two saves, and the replacement file must carry
    // them over.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(KIV::writeToFile(QJsonObject{{QStringLiteral("v"), 2}}, QFileInfo(path), error, true));
    EXPECT_EQ(read(path), QByteArray(R"({"v":2})"));
    struct stat info {};
    // stat reads the raw mode, and masking it with 0777 drops the file-type and special bits,
    // leaving just 0600.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A folder in the way of the rename: the save fails, nothing else changes.
    QDir(dir_.path()).mkpath(QStringLiteral("taken.json/inside"));
    error.clear();
    EXPECT_FALSE(KIV::writeToFile(QJsonObject{{QStringLiteral("v"), 3}}, QFileInfo(dir_.filePath(QStringLiteral("taken.json"))), error, true));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("taken.json/inside"))).isDir());
    // No temporary file from the failed save remains next to the two existing names.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("feed.json"), QStringLiteral("taken.json")}));

    // Not an object or an array.
    error.clear();
    // A bare number is refused. The test checks only the "1 " prefix of the error, and feed.json
    // keeps {"v":2} with no new entry created.
    EXPECT_FALSE(KIV::writeToFile(QJsonValue(42), QFileInfo(path), error, true));
    EXPECT_TRUE(error.startsWith(QStringLiteral("1 ")));
    EXPECT_EQ(read(path), QByteArray(R"({"v":2})"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("feed.json"), QStringLiteral("taken.json")}));
}

TEST_F(KIVAtomicSave, ReadingFailures)
{
    QDir(dir_.path()).mkpath(QStringLiteral("Folder.json"));
    QFile bad(dir_.filePath(QStringLiteral("bad.json")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{\"a\": ");
    bad.close();

    struct Case {
        std::optional<QFileInfo> file;
        const char* error;
    };
    const Case cases[] = {
        {std::nullopt, "No file"},
        {QFileInfo(dir_.filePath(QStringLiteral("missing.json"))), "\"missing.json\" doesn't exist."},
        {QFileInfo(dir_.filePath(QStringLiteral("Folder.json"))), "\"Folder.json\" is actually a folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        QString error;
        EXPECT_EQ(KIV::OpenAsJSONItem(c.file, error), std::nullopt);
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
    QString error;
    EXPECT_EQ(KIV::OpenAsJSONItem(QFileInfo(bad.fileName()), error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(KIVAtomicSave, LocationAndReplaceByHand)
{
    const QFileInfo destination(dir_.filePath(QStringLiteral("settings.plist")));
    QString error;
    // The returned location is a folder inside the destination's own folder, so the later replace
    // stays on the same file system.
    const auto folder = KIV::atomicSaveLocation(destination, true, error);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isDir());
    EXPECT_EQ(folder->absolutePath(), dir_.path());

    const QString saved = folder->absoluteFilePath() + QStringLiteral("/settings.plist");
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<plist/>");
    f.close();
    // After replacing, the folder holds only settings.plist, so the save location was removed
    // along with the moved file.
    ASSERT_TRUE(KIV::atomicSaveReplace(destination, QFileInfo(saved), error, true));
    EXPECT_EQ(read(destination.absoluteFilePath()), QByteArray("<plist/>"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("settings.plist")});

    // Parents that don't exist make the location fail, and the error joins "Temp: " with the
    // system's text for the missing path.
    const auto missingParent = KIV::atomicSaveLocation(QFileInfo(dir_.filePath(QStringLiteral("no/such/file"))), true, error);
    EXPECT_EQ(missingParent, std::nullopt);
    EXPECT_EQ(error, QStringLiteral("Temp: No such file or directory"));
}

}
