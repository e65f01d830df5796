// The staged Nocturo opens the documents of its command line, and a second start hands
// its documents to the running one and ends.
#include "fw/UserDefaults.h"
#include "support/HistoryFixture.h"
#include "support/TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Whether the user's recent documents (where every opened document is noted) name the path.
bool recentDocumentsName(const QString& path)
{
    // Reads the whole defaults file of the application's domain and searches its raw bytes for the
    // UTF-8 path; a missing or unopenable file counts as not naming it.
    QFile defaults(fw::UserDefaults::fileForDomain(fw::UserDefaults::applicationDomain()));
    return defaults.open(QIODevice::ReadOnly) && defaults.readAll().contains(path.toUtf8());
}

// Polls every 20 ms for up to 30 seconds and gives up early once the process stops running, then
// checks the condition a last time so that a late success still counts.
bool waitFor(const std::function<bool()>& condition, const QProcess& process)
{
    QDeadlineTimer deadline(30000);
    while (!condition() && process.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(20);
    return condition();
}

TEST(Nocturo, OpensItsCommandLineDocumentsAndThoseOfASecondStart)
{
    testsupport::TempHome home;
    const QDir folder(home.path());
    const QString first = folder.filePath("First.sleepHistory");
    const QString second = folder.filePath("Second.sleepHistory");
    {
        testsupport::HistoryFixture history;
        ASSERT_TRUE(QFile::copy(history.file(), first));
        ASSERT_TRUE(QFile::copy(history.file(), second));
    }

    QProcess nocturo;
    // The first start gets only the first document on its command line, and the test waits until
    // that path shows up in the recent documents.
    nocturo.start(QStringLiteral(NOCTURO_STAGE_DIR "/bin/Nocturo"), {first});
    ASSERT_TRUE(nocturo.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return recentDocumentsName(first); }, nocturo))
        << nocturo.readAllStandardError().toStdString();

    QProcess again;
    again.start(QStringLiteral(NOCTURO_STAGE_DIR "/bin/Nocturo"), {second});
    // The second start must end on its own with code 0 after handing over its document, while the
    // first one keeps running.
    ASSERT_TRUE(again.waitForFinished(30000));
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
    EXPECT_TRUE(waitFor([&] { return recentDocumentsName(second); }, nocturo))
        << "the running Nocturo opened the document of the second start";
    EXPECT_EQ(nocturo.state(), QProcess::Running);

    ::kill(pid_t(nocturo.processId()), SIGTERM);
    // SIGTERM must end the first instance with exit code 0, the same as a normal quit.
    ASSERT_TRUE(nocturo.waitForFinished(30000));
    EXPECT_EQ(nocturo.exitCode(), 0);
}

}
