/*
 * Tests the file helpers. Extended attributes are stored under the Linux user namespace. Hard
 * links are created and deleted folders take their contents with them. Moving to the Trash uses
 * the desktop Trash under a temporary home, with a fallback that runs a Finder script through a
 * replaceable AppleScript runner. The executable check is tested too. Fixture tests write into
 * their own temporary folder, and failures are checked to leave files as they were and to report
 * the system's error text.
 */
#include "kit/KIVFileOperations.h"

#include "kit/KIVAppleScript.h"
#include "support/TempHome.h"

#include "bridge/nsAppKit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

class KIVFileOperationsTest : public testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray read(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The test folder's file system must keep user attributes; tmpfs on older kernels
    // and some network file systems do not.
    void requireUserAttributes(const QString& path)
    {
        // With flags 0, setxattr creates or replaces the value. Only ENOTSUP leads to a skip, and
        // the probe attribute is removed again afterwards.
        if (::setxattr(QFile::encodeName(path).constData(), "user.nocturo.probe", "1", 1, 0) != 0 && errno == ENOTSUP)
            GTEST_SKIP() << "the file system under " << dir_.path().toStdString()
                         << " does not support user extended attributes";
        ::removexattr(QFile::encodeName(path).constData(), "user.nocturo.probe");
    }

    QTemporaryDir dir_;
};

TEST_F(KIVFileOperationsTest, ExtendedAttributesUseTheUserNamespace)
{
    const QString path = write(QStringLiteral("feed.kuuf"), "feed");
    requireUserAttributes(path);
    const QString name = QStringLiteral("com.kelvane.writableTest");
    // Kit names become system names by adding the user. prefix.
    EXPECT_EQ(KIV::xattrSystemName(name), QByteArray("user.com.kelvane.writableTest"));

    // An attribute that was never set reads back as nullopt.
    EXPECT_EQ(KIV::xattrGet(path, name), std::nullopt);
    ASSERT_TRUE(KIV::xattrSet(path, name, "test"));
    char raw[16] = {};
    // Reading the raw value returns 4, the length of "test", so no terminating zero is stored.
    EXPECT_EQ(::getxattr(QFile::encodeName(path).constData(), "user.com.kelvane.writableTest", raw, sizeof raw), 4);
    EXPECT_EQ(KIV::xattrGet(path, name), QByteArray("test"));

    // Replaced, also when the stored value is empty.
    ASSERT_TRUE(KIV::xattrSet(path, name, "0123456789"));
    EXPECT_EQ(KIV::xattrGet(path, name), QByteArray("0123456789"));
    // After an empty value is set, xattrGet reports nullopt, the same as an attribute that was
    // never set. A later set still works.
    ASSERT_TRUE(KIV::xattrSet(path, name, QByteArray()));
    EXPECT_EQ(KIV::xattrGet(path, name), std::nullopt);
    ASSERT_TRUE(KIV::xattrSet(path, name, "again"));
    EXPECT_EQ(KIV::xattrGet(path, name), QByteArray("again"));
}

TEST_F(KIVFileOperationsTest, FailedAttributeWriteLeavesItsErrno)
{
    // errno is cleared first, so the ENOENT must come from xattrSet's failed call.
    errno = 0;
    EXPECT_FALSE(KIV::xattrSet(dir_.filePath(QStringLiteral("missing")), QStringLiteral("com.kelvane.writableTest"), "test"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(KIV::xattrGet(dir_.filePath(QStringLiteral("missing")), QStringLiteral("com.kelvane.writableTest")),
              std::nullopt);
}

TEST_F(KIVFileOperationsTest, HardLinks)
{
    const QString existing = write(QStringLiteral("sleepHistory.sqlite"), "history");
    const QString link = dir_.filePath(QStringLiteral("Export.sleepHistory"));
    // The error is preset to a marker to show that a successful call leaves it alone.
    QString error = QStringLiteral("untouched");
    // The new link's name comes first and the existing file second.
    ASSERT_TRUE(KIV::createHardLink(QFileInfo(link), QFileInfo(existing), error));
    EXPECT_EQ(error, QStringLiteral("untouched"));
    struct stat a {}, b {};
    ASSERT_EQ(::stat(QFile::encodeName(existing).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(link).constData(), &b), 0);
    // A shared inode proves both names refer to the same file.
    EXPECT_EQ(a.st_ino, b.st_ino);

    // A name that is taken fails and leaves both files as they were.
    const QString taken = write(QStringLiteral("taken"), "other");
    EXPECT_FALSE(KIV::createHardLink(QFileInfo(taken), QFileInfo(existing), error));
    // The error is the system's text for an existing name.
    EXPECT_EQ(error, QStringLiteral("File exists"));
    EXPECT_EQ(read(taken), QByteArray("other"));
    EXPECT_EQ(read(existing), QByteArray("history"));
}

TEST_F(KIVFileOperationsTest, DeleteRemovesFoldersWithTheirContents)
{
    QDir(dir_.path()).mkpath(QStringLiteral("cache/feeds"));
    write(QStringLiteral("cache/feeds/a.kuuf"), "a");
    QString error;
    EXPECT_TRUE(KIV::deleteViaNSWorkspace(QFileInfo(dir_.filePath(QStringLiteral("cache"))), error));
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("cache"))));

    const QString file = write(QStringLiteral("one"), "1");
    EXPECT_TRUE(KIV::deleteViaNSWorkspace(QFileInfo(file), error));
    EXPECT_FALSE(QFileInfo::exists(file));

    // Deleting again fails and reports the system's text for a missing path.
    EXPECT_FALSE(KIV::deleteViaNSWorkspace(QFileInfo(file), error));
    EXPECT_EQ(error, QStringLiteral("No such file or directory"));
}

TEST_F(KIVFileOperationsTest, TrashKeepsNamesApart)
{
    // TempHome moves home, so the Trash is created inside a scratch folder.
    testsupport::TempHome home;
    const QString trashFiles = home.path() + QStringLiteral("/.local/share/Trash/files/");
    QString error;
    const QString first = write(QStringLiteral("update.zip"), "1");
    const auto trashed = KIV::moveToTrash(QFileInfo(first), error);
    ASSERT_TRUE(trashed) << error.toStdString();
    EXPECT_EQ(trashed->absoluteFilePath(), trashFiles + QStringLiteral("update.zip"));
    EXPECT_FALSE(QFile::exists(first));

    // A second item of the same name gets a name of its own there.
    write(QStringLiteral("update.zip"), "2");
    // The same path is used again after new content is written to it.
    const auto second = KIV::moveToTrash(QFileInfo(first), error);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->absoluteFilePath().startsWith(trashFiles));
    // Only the new name's difference is checked, not its exact form.
    EXPECT_NE(second->fileName(), QStringLiteral("update.zip"));
    EXPECT_EQ(read(second->absoluteFilePath()), QByteArray("2"));

    QDir(dir_.path()).mkpath(QStringLiteral("Caches/feeds"));
    write(QStringLiteral("Caches/feeds/a.kuuf"), "a");
    const auto folder = KIV::moveToTrash(QFileInfo(dir_.filePath(QStringLiteral("Caches"))), error);
    ASSERT_TRUE(folder);
    // A folder moves to the Trash with all its contents.
    EXPECT_TRUE(QFile::exists(folder->absoluteFilePath() + QStringLiteral("/feeds/a.kuuf")));
}

TEST_F(KIVFileOperationsTest, FileManagerScriptWhenTheTrashRefuses)
{
    // No Trash can be made under a file.
    testsupport::TempHome home;
    const QString notAFolder = write(QStringLiteral("plain"), "x");
    // With XDG_DATA_HOME pointing at a plain file, no Trash can be created, so moveToTrash has to
    // run the script.
    qputenv("XDG_DATA_HOME", notAFolder.toUtf8());
    const QString moved = dir_.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(moved);

    struct Case {
        KIV::AppleScriptResult outcome;
        bool moves;
        bool trashed;
        const char* error;
    };
    // When the script reports success and the file has moved, the result is the file's new place.
    // When the script reports success but the file is still there, the error is "Operation
    // aborted". When the script fails, its message is passed through, and on success the error is
    // left untouched.
    const Case cases[] = {
        {{true, 0, QString()}, true, true, ""},
        {{true, 0, QString()}, false, false, "Operation aborted"},
        {{false, -128, QStringLiteral("User canceled.")}, false, false, "User canceled."},
        {{false, -1743, QStringLiteral("Not authorized.")}, false, false, "Not authorized."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The quotes and apostrophe in the name make the script escape them, which is compared
        // against moveToTrashScript.
        const QString file = write(QStringLiteral("it's \"odd\".zip"), "z");
        QString script;
        // Installed for this one call and restored before the checks, so later cases and tests get
        // the previous runner.
        const auto previous = KIV::setAppleScriptRunner([&](const QString& source) {
            script = source;
            // When c.moves is set, the runner moves the file away itself, as the script would.
            if (c.moves)
                QFile::rename(file, moved + QStringLiteral("/odd.zip"));
            return c.outcome;
        });
        QString error = QStringLiteral("untouched");
        const auto result = KIV::moveToTrash(QFileInfo(file), error);
        KIV::setAppleScriptRunner(previous);

        EXPECT_EQ(script, KIV::moveToTrashScript(file, ns::RunningApplication::current()->localizedName()));
        EXPECT_EQ(result.has_value(), c.trashed);
        if (c.trashed) {
            EXPECT_EQ(result->absoluteFilePath(), moved + QStringLiteral("/odd.zip"));
            EXPECT_EQ(error, QStringLiteral("untouched"));
        } else {
            EXPECT_EQ(error, QString::fromUtf8(c.error));
        }
    }
}

TEST(KIVFileOperations, FileManagerScriptQuotesThePath)
{
    // Quotes and backslashes in the path get a backslash each, and lines are separated by \r. The
    // second Tell activates the named application again.
    EXPECT_EQ(KIV::moveToTrashScript(QStringLiteral("/tmp/a \"b\" \\c"), QStringLiteral("Nocturo")),
              QStringLiteral("Tell Application \"Finder\"\ractivate\r"
                             "move posix file \"/tmp/a \\\"b\\\" \\\\c\" to the Trash\rEnd Tell\r\r"
                             "Tell application \"Nocturo\"\ractivate\rEnd Tell"));
}

TEST_F(KIVFileOperationsTest, Executable)
{
    const QString tool = write(QStringLiteral("Wakegate"), "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString text = write(QStringLiteral("notes.txt"), "text");
    // The owner execute bit makes the script executable, while the text file without it and a
    // missing path are not.
    EXPECT_TRUE(KIV::isExecutable(QFileInfo(tool)));
    EXPECT_FALSE(KIV::isExecutable(QFileInfo(text)));
    EXPECT_FALSE(KIV::isExecutable(QFileInfo(dir_.filePath(QStringLiteral("missing")))));
}

}
