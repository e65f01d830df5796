/*
 * Exercises the KIV folder lookups in a fixture home directory, steered through the XDG
 * environment variables. The support and caches folders are created on first use and then kept, so
 * later calls return the stored path without looking at the disk. A failure to create is reported
 * only once: through the log for the support folder and through the error string for the caches
 * folder. Bundle folders are computed but never created, and resetFoldersForTesting clears what
 * was kept.
 */
#include "KitFixture.h"
#include "bridge/LogCapture.h"

#include <QDir>
#include <QFile>

using KitFolders = KitFixture;

TEST_F(KitFolders, SupportFolderIsMadeOnceAndKept)
{
    FakeApp app;
    const QFileInfo folder = KIV::folderAppSupport(app);
    EXPECT_EQ(folder.absoluteFilePath(), home_.path() + QStringLiteral("/.local/share/com.kelvane.nocturo"));
    EXPECT_TRUE(QFileInfo(folder.absoluteFilePath()).isDir());

    // The kept folder is handed out again without looking at the disk.
    ASSERT_TRUE(QDir(folder.absoluteFilePath()).removeRecursively());
    EXPECT_EQ(KIV::folderAppSupport(app).absoluteFilePath(), folder.absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(folder.absoluteFilePath()));
}

TEST_F(KitFolders, SupportFolderThatCannotBeMadeIsLoggedOnce)
{
    // The data folder is a plain file, so nothing can be made inside it.
    const QString blocker = home_.path() + QStringLiteral("/blocked");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The variable is set before the first lookup, because a folder found once is kept.
    qputenv("XDG_DATA_HOME", blocker.toUtf8());

    FakeApp app;
    LogCapture log;
    const QFileInfo first = KIV::folderAppSupport(app);
    const QFileInfo second = KIV::folderAppSupport(app);
    EXPECT_FALSE(QFileInfo::exists(first.absoluteFilePath()));
    EXPECT_EQ(second.absoluteFilePath(), first.absoluteFilePath());
    // Two calls produce exactly one line, so the failed path is kept as well and the second call
    // neither retries nor logs.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("KIV.folderAppSupport Application Support folder, couldn't be created: ")));
}

TEST_F(KitFolders, CachesFolderIsMadeWithItsParents)
{
    // The "deep" parent does not exist yet, so the folder can only appear if its parents are made
    // too.
    qputenv("XDG_CACHE_HOME", (home_.path() + QStringLiteral("/deep/cache")).toUtf8());
    FakeApp app;
    QString error = QStringLiteral("untouched");
    const QFileInfo folder = KIV::folderCaches(app, error);
    EXPECT_EQ(folder.absoluteFilePath(), home_.path() + QStringLiteral("/deep/cache/com.kelvane.nocturo"));
    EXPECT_TRUE(QFileInfo(folder.absoluteFilePath()).isDir());
    EXPECT_EQ(KIV::folderCaches(app, error).absoluteFilePath(), folder.absoluteFilePath());
    // A successful lookup leaves the error argument as it was.
    EXPECT_EQ(error, QStringLiteral("untouched"));
}

TEST_F(KitFolders, CachesFolderFailuresSayWhy)
{
    FakeApp app;
    QString error;
    // An override whose lookup returns an empty array leaves no caches directory to use, and the
    // error then carries the OS version text. The override is cleared again so the next case
    // reaches the file-blocker path.
    ns::FileManager::setDirectoryLookupOverride([](unsigned long, unsigned long) { return ns::make<ns::Array>(); });
    EXPECT_TRUE(KIV::folderCaches(app, error).filePath().isEmpty());
    ns::FileManager::setDirectoryLookupOverride({});
    EXPECT_EQ(error, QStringLiteral("Not supported on macOS Version 14.5 (Build 23F79)"));

    const QString blocker = home_.path() + QStringLiteral("/cachefile");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_CACHE_HOME", blocker.toUtf8());
    error.clear();
    EXPECT_TRUE(KIV::folderCaches(app, error).filePath().isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(KitFolders, BundleFoldersAreFoundNotMade)
{
    FakeApp app;
    // The resources folder comes from the build's stage directory, while the executable folder is
    // a fixed bundle path.
    EXPECT_EQ(KIV::folderResources(app).absoluteFilePath(), QStringLiteral(NOCTURO_STAGE_DIR "/share/nocturo"));
    EXPECT_EQ(KIV::folderMacOS(app).absoluteFilePath(), QStringLiteral("/Applications/Nocturo.app/Contents/MacOS"));
    // Changing the executable afterwards does not move the folder, because the first result is
    // kept; that bundle path need not exist on disk.
    app.executable = QStringLiteral("/elsewhere/Nocturo");
    EXPECT_EQ(KIV::folderMacOS(app).absoluteFilePath(), QStringLiteral("/Applications/Nocturo.app/Contents/MacOS"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/Applications/Nocturo.app")));

    // After the reset, an empty executable leaves nothing to derive the folder from, and the
    // lookup throws NilObjectException.
    KIV::resetFoldersForTesting();
    app.executable.clear();
    EXPECT_THROW(KIV::folderMacOS(app), ns::NilObjectException);
}
