/*
 * Checks that a folderitemReference made from a file info follows its file through renames and
 * moves, unless it was made with a fixed path. In fixed mode it keeps reporting the path it was
 * given. Each test makes empty files in a fresh temporary directory through the fixture, then
 * renames, moves or deletes them on disk between calls to the reference. The second constructor
 * argument selects fixed mode. A reference made for a path that does not exist yet is expected to
 * behave as fixed.
 */
#include "bridge/folderitemReference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FolderitemReferenceTest : public testing::Test {
protected:
    // Creates an empty file, and any missing parent folders, under the temporary directory and
    // returns its full path. A failed open is recorded as a test failure, but the path is still
    // returned.
    QString make(const QString& name)
    {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    // Only builds the path and creates nothing, so it serves to name rename targets.
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(FolderitemReferenceTest, FollowsRenamesAndMoves)
{
    const QString original = make(QStringLiteral("Night.sleepEvent"));
    folderitemReference ref{QFileInfo(original), false};
    EXPECT_EQ(ref.nativePath(), original);
    EXPECT_EQ(ref.originalPath, original);

    ASSERT_TRUE(QFile::rename(original, path(QStringLiteral("Renamed.sleepEvent"))));
    EXPECT_EQ(ref.nativePath(), path(QStringLiteral("Renamed.sleepEvent")));
    EXPECT_EQ(ref.name(), QStringLiteral("Renamed.sleepEvent"));
    EXPECT_EQ(ref.displayName(), QStringLiteral("Renamed.sleepEvent"));
    ASSERT_TRUE(ref.folderitemValue());
    EXPECT_EQ(ref.folderitemValue()->absoluteFilePath(), path(QStringLiteral("Renamed.sleepEvent")));

    QDir().mkpath(path(QStringLiteral("Archive")));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("Renamed.sleepEvent")), path(QStringLiteral("Archive/Moved.sleepEvent"))));
    EXPECT_EQ(ref.nativePath(), path(QStringLiteral("Archive/Moved.sleepEvent")));
    // The parent is expected to be a fresh tracking reference to the folder, with no original path
    // of its own and not fixed.
    const auto parent = ref.parent();
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->nativePath(), path(QStringLiteral("Archive")));
    EXPECT_EQ(parent->originalPath, QString());
    EXPECT_FALSE(parent->useFixedPath);

    QString error;
    EXPECT_TRUE(ref.isValid(error));
    EXPECT_EQ(error, QString());
    // Once the file is gone, the reference reports an empty native path, no value and no parent.
    // Its name falls back to the name in the original path.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Archive/Moved.sleepEvent"))));
    EXPECT_FALSE(ref.isValid(error));
    EXPECT_EQ(error, QStringLiteral("No such file or directory"));
    EXPECT_EQ(ref.nativePath(), QString());
    EXPECT_EQ(ref.folderitemValue(), std::nullopt);
    EXPECT_EQ(ref.parent(), nullptr);
    EXPECT_EQ(ref.name(), QStringLiteral("Night.sleepEvent"));

    // A deleted file whose original path holds a file again reads that file.
    make(QStringLiteral("Night.sleepEvent"));
    EXPECT_EQ(ref.nativePath(), original);
}

TEST_F(FolderitemReferenceTest, FixedPathKeepsThePath)
{
    const QString original = make(QStringLiteral("History.sleepHistory"));
    folderitemReference fixed{QFileInfo(original), true};
    ASSERT_TRUE(QFile::rename(original, path(QStringLiteral("Other.sleepHistory"))));
    EXPECT_EQ(fixed.nativePath(), original);
    ASSERT_TRUE(fixed.folderitemValue());
    EXPECT_EQ(fixed.folderitemValue()->absoluteFilePath(), original);
    QString error;
    EXPECT_FALSE(fixed.isValid(error));
    EXPECT_FALSE(error.isEmpty());

    // Not there when made: a fixed path too, also after the file appears and moves.
    const QString later = path(QStringLiteral("Later.sleepHistory"));
    // The file is created only after the reference is made, so the reference keeps the path it was
    // given and does not follow the rename.
    folderitemReference notYet{QFileInfo(later), false};
    make(QStringLiteral("Later.sleepHistory"));
    ASSERT_TRUE(QFile::rename(later, path(QStringLiteral("Later2.sleepHistory"))));
    EXPECT_EQ(notYet.nativePath(), later);
    EXPECT_EQ(notYet.name(), QStringLiteral("Later.sleepHistory"));
}

}
