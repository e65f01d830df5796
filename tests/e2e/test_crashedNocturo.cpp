// The staged Nocturo killed (SIGKILL) and started again: the next start records the crash
// in the history once and posts one notice; after a clean quit the start after adds
// nothing.
#include "platform/SimTestSupport.h"
#include "tests/tracking/trackerTestSupport.h"
#include "tracking/nocturoDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

using trackertest::waitFor;

namespace {

// Matched as a substring of the merged output: the second start must print it exactly once, and
// the first and third starts must never print it.
const QString kCrashNoticeLine = QStringLiteral("KIVAppDiagnostics.launchCheck the last run did not quit cleanly.");

// The staged program on the offscreen platform, with its output.
class crashingNocturo {
public:
    // Starts the child as soon as the object is built. It inherits the test's own environment
    // apart from the platform plugin, and stdout and stderr are merged so output() sees both.
    crashingNocturo()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(NOCTURO_STAGE_DIR "/bin/Nocturo"), {});
    }
    // A failed ASSERT returns early from its block, so a child still running then is killed and
    // awaited here rather than left behind for the next start.
    ~crashingNocturo()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    // Appends whatever is buffered to output_ and returns the whole text so far. Repeated calls
    // inside a waitFor loop therefore build up the output instead of losing the earlier part.
    QString output() { return output_ += QString::fromUtf8(process_.readAll()); }
    // Sends the signal straight to the child's pid. QProcess::kill only sends SIGKILL, so this is
    // how SIGTERM reaches the program and lets it quit on its own.
    void signal(int number) { ::kill(pid_t(process_.processId()), number); }
    bool finished() { return process_.waitForFinished(30000); }

private:
    QProcess process_;
    QString output_;
};

// Whether the user defaults of the home hold the crash breadcrumb.
bool breadcrumbStored(const QString& home)
{
    // Searches every plist under .config at any depth. Any readable file whose bytes contain the
    // key text counts, wherever the key sits in it.
    QDirIterator files(home + "/.config", {"*.plist"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("KIVCrashDetection"))
            return true;
    }
    return false;
}

// Returns -1 when the history cannot be opened, which fails every comparison with 1. The bound
// LIKE pattern matches the crash text followed by anything.
qint64 crashEvents(const QString& history)
{
    nocturoDatabase database;
    database.setDatabaseFile(history);
    if (!database.Connect())
        return -1;
    return database.SelectSQL("SELECT count(*) FROM events WHERE type = 16 AND value LIKE ?",
                              QStringLiteral("Nocturo unexpectedly quit the last time it was used. %"))
        .ColumnAt(0)
        .IntegerValue();
}

}

TEST(CrashedNocturo, TheNextStartRecordsTheCrashOnceAndACleanQuitLeavesNothingToReport)
{
    simtest::SimHome home;
    const QString history = home.path() + "/.local/share/com.kelvane.nocturo/sleepHistory.sqlite";
    {
        crashingNocturo first;
        // The first run is killed only once its breadcrumb is stored, so the next start finds a
        // run that did not quit cleanly.
        ASSERT_TRUE(waitFor([&] { return breadcrumbStored(home.path()); }, 30000)) << first.output().toStdString();
        first.signal(SIGKILL);
        ASSERT_TRUE(first.finished());
        EXPECT_FALSE(first.output().contains(kCrashNoticeLine));
    }
    {
        crashingNocturo second;
        ASSERT_TRUE(waitFor([&] { return second.output().contains(kCrashNoticeLine); }, 30000))
            << second.output().toStdString();
        // Counting the occurrences, not just finding one, is what catches a notice that is posted
        // twice.
        EXPECT_EQ(second.output().count(kCrashNoticeLine), 1);
        EXPECT_TRUE(second.output().contains(kCrashNoticeLine + " Ref: not available"));
        second.signal(SIGTERM);
        ASSERT_TRUE(second.finished());
        EXPECT_FALSE(breadcrumbStored(home.path())) << "a clean quit removes the breadcrumb";
        // The running program keeps the history to itself.
        EXPECT_EQ(crashEvents(history), 1);
    }
    {
        crashingNocturo third;
        ASSERT_TRUE(waitFor([&] { return breadcrumbStored(home.path()); }, 30000)) << third.output().toStdString();
        third.signal(SIGTERM);
        ASSERT_TRUE(third.finished());
        EXPECT_FALSE(third.output().contains(kCrashNoticeLine));
    }
    // The third run quit cleanly, so the history must still hold only the one crash recorded by
    // the second start.
    EXPECT_EQ(crashEvents(history), 1);
}
