// Exporting the live history as a Zip archive or a plain copy: what the result holds,
// that it is a consistent snapshot, and that a failed export leaves nothing behind.
#include "history/window/historyExport.h"

#include "history/window/historyFileOpening.h"
#include "kit/KIVDialogs.h"
#include "support/HistoryFixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <zip.h>

namespace {

using historyExport::exportKind;

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file and an
// empty one compare the same.
QByteArray exportedBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists every entry of the folder, hidden ones included but not "." and "..", so a stray temporary
// or side file left by an export shows up when listings from before and after are compared.
QStringList exportFolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// One archive member as read back: its stored name and its uncompressed bytes.
struct zipEntry {
    QString name;
    QByteArray bytes;
};

// Reads every member of the Zip archive at path into memory with libzip, in the archive's index
// order; an archive that does not open, or fails the consistency check that ZIP_CHECKCONS
// requests, gives an empty list, which the callers' size checks then reject.
std::vector<zipEntry> unzip(const QString& path)
{
    std::vector<zipEntry> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat_index(archive, i, 0, &stat);
        // The buffer is sized from the stat's uncompressed size, and zip_fread then fills it in
        // place.
        zipEntry entry{QString::fromUtf8(stat.name), QByteArray(qsizetype(stat.size), '\0')};
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        zip_fread(file, entry.bytes.data(), stat.size);
        zip_fclose(file);
        entries.push_back(entry);
    }
    // zip_discard closes the read-only archive without writing anything back.
    zip_discard(archive);
    return entries;
}

// The number of sleeps in the history file at `path`, opened as a history document; -1
// when it does not open.
qint64 sleepsIn(const QString& path)
{
    QString error;
    historyFileOpening::openedHistory opened = historyFileOpening::open(path, error);
    if (!opened.database) {
        // ADD_FAILURE records a non-fatal failure so the test goes on, and -1 never equals an
        // expected count.
        ADD_FAILURE() << error.toStdString();
        return -1;
    }
    // Counting rows through the normal open path checks that the exported bytes are a history that
    // path accepts, not just a file of some size.
    return opened.database->SelectSQL(QStringLiteral("SELECT count(*) FROM sleepSessions")).ColumnAt(0).Int64Value();
}

// Creates or overwrites the file at path with bytes and returns path, so one expression can both
// plant a file and name it.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// Fixture: a live history holding two sleeps, and an empty temporary folder as the export
// destination, which removes itself after the test.
class historyExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Two sleeps, so an exported copy can be told apart both from an empty history and from
        // one that also holds the third sleep added later.
        live.addSleep(fw::Date(2024, 12, 10, 23, 0), fw::Date(2024, 12, 11, 7, 0));
        live.addSleep(fw::Date(2024, 12, 11, 23, 0), fw::Date(2024, 12, 12, 7, 0));
    }
    QString destination(const QString& name) const { return out.filePath(name); }
    // The folder holding the live file; it is watched so that an export adds nothing beside the
    // live history.
    QString liveFolder() const { return QFileInfo(live.file()).absolutePath(); }

    testsupport::HistoryFixture live;
    QTemporaryDir out;
};

TEST(historyExportNames, suggestedNameAndArchiveEntry)
{
    const fw::Date evening(2024, 12, 12, 22, 47);
    EXPECT_EQ(historyExport::suggestedName(QStringLiteral("Studio"), evening),
              QStringLiteral("Studio - Dec 12, 2024 at 10-47 PM.zip"));
    // Both slash and backslash become hyphens, so the suggested name never points into a
    // subfolder.
    EXPECT_EQ(historyExport::suggestedName(QStringLiteral("Lab/Mac\\2.local"), evening),
              QStringLiteral("Lab-Mac-2.local - Dec 12, 2024 at 10-47 PM.zip"));

    // The entry name is the archive's file name with only the last extension replaced, so inner
    // dots as in week.one are kept.
    EXPECT_EQ(historyExport::archiveEntryName(QStringLiteral("/x/My Export.zip")), QStringLiteral("My Export.sleepHistory"));
    EXPECT_EQ(historyExport::archiveEntryName(QStringLiteral("/x/week.one.zip")), QStringLiteral("week.one.sleepHistory"));
}

TEST_F(historyExportTest, destinationTypeChoosesArchiveOrCopy)
{
    struct Case {
        QString name;
        exportKind expected;
    };
    // Zip is matched without regard to case, as "Loud.ZIP" shows, and any other name, with or
    // without an extension, gives a plain copy.
    const Case cases[] = {
        {QStringLiteral("My Export.zip"), exportKind::zipArchive},
        {QStringLiteral("Loud.ZIP"), exportKind::zipArchive},
        {QStringLiteral("Copy.sleepHistory"), exportKind::plainCopy},
        {QStringLiteral("Plain"), exportKind::plainCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(historyExport::kindFor(destination(c.name)), c.expected);
    }
}

TEST_F(historyExportTest, archiveHoldsTheHistoryUnderTheChosenNameAndLeavesNoLink)
{
    // Taken before the export so that any side file left beside the live history would show up.
    const QStringList liveFolderBefore = exportFolderEntries(liveFolder());
    // An older archive of the same name is replaced.
    const QString target = writeFile(destination(QStringLiteral("My Export.zip")), "old");

    const historyExport::exportResult result = historyExport::exportHistory(live.file(), target, exportKind::zipArchive);
    ASSERT_TRUE(result.ok) << result.error.message.toStdString();

    // The archive must hold exactly one member, named after the archive, and that member written
    // out and reopened must hold both sleeps.
    const std::vector<zipEntry> entries = unzip(target);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("My Export.sleepHistory"));
    EXPECT_EQ(sleepsIn(writeFile(out.filePath(QStringLiteral("unzipped.sleepHistory")), entries[0].bytes)), 2);
    EXPECT_EQ(exportFolderEntries(liveFolder()), liveFolderBefore);
    // Only the archive and the test's own unzipped copy remain: no temporary file from the export
    // survives, and the planted "old" file was replaced under the same name.
    EXPECT_EQ(exportFolderEntries(out.path()), (QStringList{QStringLiteral("My Export.zip"), QStringLiteral("unzipped.sleepHistory")}));
}

TEST_F(historyExportTest, plainCopyOpensAsTheSameHistory)
{
    // The destination already exists with bytes that would not open as a history, so the count of
    // two shows the copy replaced them entirely.
    const QString target = writeFile(destination(QStringLiteral("Copy.sleepHistory")), "an older copy");
    const historyExport::exportResult result = historyExport::exportHistory(live.file(), target, exportKind::plainCopy);
    ASSERT_TRUE(result.ok) << result.error.message.toStdString();
    EXPECT_EQ(sleepsIn(target), 2);
    EXPECT_EQ(exportFolderEntries(out.path()), QStringList{QStringLiteral("Copy.sleepHistory")});
}

TEST_F(historyExportTest, anOpenWriteTransactionIsNotExported)
{
    // A sleep added inside an uncommitted transaction on the live connection must reach neither
    // kind of export, so each export holds only the last committed state.
    live.database().BeginTransaction();
    live.addSleep(fw::Date(2024, 12, 12, 23, 0), fw::Date(2024, 12, 13, 7, 0));
    for (const exportKind kind : {exportKind::zipArchive, exportKind::plainCopy}) {
        const QString target = destination(kind == exportKind::zipArchive ? QStringLiteral("during.zip")
                                                                          : QStringLiteral("during.sleepHistory"));
        const historyExport::exportResult result = historyExport::exportHistory(live.file(), target, kind);
        ASSERT_TRUE(result.ok) << result.error.message.toStdString();
        const QString exported = kind == exportKind::plainCopy
                                     ? target
                                     : writeFile(destination(QStringLiteral("unzipped")), unzip(target).at(0).bytes);
        EXPECT_EQ(sleepsIn(exported), 2);
    }
    // After the commit the live file holds three sleeps, so the exports saw two because the
    // transaction was still open, not because the write was lost.
    live.database().CommitTransaction();
    EXPECT_EQ(live.count(QStringLiteral("sleepSessions")), 3);
}

TEST_F(historyExportTest, aFailedExportLeavesNothingHalfWritten)
{
    // Root writes into read-only folders, so an unwritable place is one under a file.
    const QString blocker = writeFile(destination(QStringLiteral("blocker")), "a file, not a folder");
    // A previous export, which the two missing-history cases aim at, must stay intact byte for
    // byte.
    const QString existing = writeFile(destination(QStringLiteral("kept.zip")), "the previous export");
    struct Case {
        const char* name;
        QString liveFile;
        QString target;
        exportKind kind;
    };
    // Two cases fail at the destination, whose parent path is a file; the other two fail at the
    // source, which does not exist, while targeting the existing export.
    const Case cases[] = {
        {"archive into no folder", live.file(), blocker + QStringLiteral("/out.zip"), exportKind::zipArchive},
        {"copy into no folder", live.file(), blocker + QStringLiteral("/out.sleepHistory"), exportKind::plainCopy},
        {"archive of a missing history", destination(QStringLiteral("gone.sqlite")), existing, exportKind::zipArchive},
        {"copy of a missing history", destination(QStringLiteral("gone.sqlite")), existing, exportKind::plainCopy},
    };
    // Every failing case must leave the folder listing exactly as it was, so no partial or
    // temporary file survives.
    const QStringList before = exportFolderEntries(out.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const historyExport::exportResult result = historyExport::exportHistory(c.liveFile, c.target, c.kind);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.number, 0);
        EXPECT_FALSE(result.error.message.isEmpty());
        EXPECT_EQ(exportFolderEntries(out.path()), before);
        EXPECT_EQ(exportedBytes(existing), QByteArray("the previous export"));
    }
}

// Records what the export asks the desktop to open and the user to answer.
class desktopRecorder : public QObject {
    Q_OBJECT
public:
    // Routes every file URL given to QDesktopServices to open, so revealing the result is recorded
    // and never reaches the desktop; the destructor removes the handler again so later tests are
    // unaffected.
    desktopRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~desktopRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Q_INVOKABLE because setUrlHandler calls the method by name through the meta-object system.
    Q_INVOKABLE void open(const QUrl& url) { opened << url.toLocalFile(); }
    QStringList opened;
};

TEST_F(historyExportTest, theCommandAsksForTheDestinationReportsFailuresAndRevealsTheResult)
{
    desktopRecorder desktop;
    std::vector<fw::DialogRequest> asked;
    QString answerPath;
    // Stands in for every dialog and records each request: a save dialog answers with answerPath,
    // or with Cancel when that is empty, and any other dialog, such as an error alert, is
    // cancelled.
    const KIV::DialogRunner previous = KIV::setDialogRunner([&](const fw::DialogRequest& request) {
        asked.push_back(request);
        fw::DialogAnswer answer;
        if (request.kind == fw::DialogKind::SaveFile) {
            answer.path = answerPath;
            answer.button = answerPath.isEmpty() ? fw::DialogButton::Cancel : fw::DialogButton::Action;
        } else {
            answer.button = fw::DialogButton::Cancel;
        }
        return answer;
    });

    // First run: answerPath is empty, so the save dialog is cancelled, runExport returns false and
    // nothing is written.
    EXPECT_FALSE(historyExport::runExport(nullptr, live.file()));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, fw::DialogKind::SaveFile);
    EXPECT_TRUE(asked[0].suggestedName.endsWith(QStringLiteral(".zip")));
    EXPECT_TRUE(asked[0].fileTypes.contains(QStringLiteral("Zip Archive (*.zip)")));
    EXPECT_TRUE(asked[0].fileTypes.contains(QStringLiteral("Nocturo History (*.sleepHistory)")));
    EXPECT_TRUE(exportFolderEntries(out.path()).isEmpty());

    asked.clear();
    answerPath = destination(QStringLiteral("Chosen.zip"));
    // Second run: the chosen path gets a one-member archive, and the folder holding it, not the
    // archive itself, is opened on the desktop.
    EXPECT_TRUE(historyExport::runExport(nullptr, live.file()));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(unzip(answerPath).size(), 1u);
    EXPECT_EQ(desktop.opened, QStringList{out.path()});

    asked.clear();
    desktop.opened.clear();
    answerPath = destination(QStringLiteral("blocked")) + QStringLiteral("/x.zip");
    writeFile(destination(QStringLiteral("blocked")), "file");
    // Third run: the chosen path lies under a plain file, so the export fails; runExport still
    // returns true, as after a completed export, and a second dialog reports the failure.
    EXPECT_TRUE(historyExport::runExport(nullptr, live.file()));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].message, QStringLiteral("Exporting the Sleep History as a Zip file failed."));
    EXPECT_TRUE(asked[1].explanation.startsWith(QStringLiteral("Zip gave the following error ")))
        << asked[1].explanation.toStdString();
    // The explanation names the failing operation as well as giving the Zip error, and nothing is
    // revealed on the desktop after a failure.
    EXPECT_TRUE(asked[1].explanation.contains(QStringLiteral("sleepHistoryViewer.FileExport")));
    EXPECT_TRUE(desktop.opened.isEmpty());

    KIV::setDialogRunner(previous);
}

}

#include "historyExportTest.moc"
