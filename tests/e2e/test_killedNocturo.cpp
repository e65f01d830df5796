// The staged Nocturo, killed (SIGKILL) at several moments of a night and started again:
// the history stays whole, no finished night is lost and the killed night is completed
// at the next start.
#include "platform/SimTestSupport.h"
#include "tests/tracking/trackerTestSupport.h"
#include "tracking/nocturoDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using trackertest::waitFor;

namespace {

// The staged program in the test's home, on the offscreen platform.
class stagedNocturo {
public:
    // The destructor calls kill(), so a failed ASSERT in the test never leaves this child running.
    stagedNocturo()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(NOCTURO_STAGE_DIR "/bin/Nocturo"), {});
    }
    ~stagedNocturo() { kill(); }

    // hasChild compares each /proc entry's parent pid with this value.
    qint64 pid() const { return process_.processId(); }
    QString output() { return output_ += QString::fromUtf8(process_.readAll()); }
    // Does nothing once the child has stopped. Otherwise it sends SIGKILL through QProcess, waits
    // up to ten seconds and drains the last output into output_ so it can still be printed.
    void kill()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(10000);
        output();
    }

    // nocturo-sim reaches it.
    bool listening() const
    {
        // Each call runs the sim tool's status command and looks for its running line. Tests poll
        // this until the program is ready to receive a night.
        const simtest::Run status = simtest::run(simtest::nocturoSim(), {"status"});
        return status.out.contains("Nocturo: running on this Mac");
    }

    // A child of the program with this command name runs.
    bool hasChild(const QByteArray& name) const
    {
        // Walks /proc, so this only works where /proc exists. Entries that are not processes fail
        // to open a stat file, or fail the name check, and are skipped.
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat("/proc/" + entry + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            // The command name sits in parentheses and may itself contain ')', so the last ')'
            // marks its end.
            const qsizetype close = text.lastIndexOf(')');
            if (close < 0 || text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1) != name)
                continue;
            // Example: '812 (log) S 700 …' gives the name 'log'. From close + 2 the fields are 'S'
            // and '700', so value(1) is the parent pid 700.
            if (text.mid(close + 2).split(' ').value(1).toLongLong() == pid())
                return true;
        }
        return false;
    }

private:
    QProcess process_;
    QString output_;
};

// One night as the history holds it.
struct storedNight {
    bool finished = false;  // its end, its log and its analysis are stored
    qint64 darkWakeCount = 0;
    qint64 stretches = 0;   // its stretches' rows
    QString settings;
    // The defaulted comparison lets expectFinishedNightsKept check every field of a night at once.
    bool operator==(const storedNight&) const = default;
};

struct storedHistory {
    QString integrity;
    std::vector<std::pair<QString, storedNight>> nights;  // by UUID, in the order they began
};

// An unopenable file yields an empty integrity string and no nights. That then fails the checks
// that expect 'ok' and a night count.
storedHistory readHistory(const QString& file)
{
    storedHistory stored;
    nocturoDatabase history;
    history.setDatabaseFile(file);
    if (!history.Connect())
        return stored;
    stored.integrity = history.SelectSQL("PRAGMA integrity_check").ColumnAt(0).StringValue();
    // Only starts joined to both a sessions row and a sleepSessions row appear. A night counts as
    // finished only when its end time, its log and its dark wake count are all non-null.
    fw::RowSet sleeps = history.SelectSQL(
        "SELECT events.sessionUUID, sessions.endTotalSeconds IS NOT NULL AND sessions.log IS NOT NULL AND "
        "sleepSessions.darkWakeCount IS NOT NULL AS finished, sleepSessions.darkWakeCount, sleepSessions.settings "
        "FROM events JOIN sessions ON sessions.UUID = events.sessionUUID JOIN sleepSessions ON sleepSessions.UUID = "
        "events.sessionUUID WHERE events.type = 2 AND events.value = '0' ORDER BY events.rowid");
    for (fw::RowSet& sleep : sleeps) {
        storedNight night;
        const QString uuid = sleep.Column("sessionUUID").StringValue();
        night.finished = sleep.Column("finished").BooleanValue();
        night.darkWakeCount = sleep.Column("darkWakeCount").IntegerValue();
        night.settings = sleep.Column("settings").StringValue();
        // A stretch belongs to the night whose UUID, followed by a tab, begins its session's log.
        // The pattern is bound as a value, never spliced into the SQL.
        night.stretches = history.SelectSQL("SELECT count(*) FROM events JOIN sessions ON sessions.UUID = "
                                            "events.sessionUUID WHERE events.type = 5 AND sessions.log LIKE ?",
                                            uuid + "\t%")
                              .ColumnAt(0)
                              .IntegerValue();
        stored.nights.emplace_back(uuid, night);
    }
    return stored;
}

// Every night finished in `before` is still there, unchanged.
void expectFinishedNightsKept(const storedHistory& before, const storedHistory& after)
{
    // Unfinished nights may still be completed later, so only nights already finished in `before`
    // must reappear unchanged.
    for (const auto& [uuid, night] : before.nights) {
        if (!night.finished)
            continue;
        SCOPED_TRACE(uuid.toStdString());
        const auto found = std::find_if(after.nights.begin(), after.nights.end(),
                                        [&](const auto& other) { return other.first == uuid; });
        // This ASSERT returns from the helper only, not from the test, so the remaining nights are
        // still checked.
        ASSERT_NE(found, after.nights.end());
        EXPECT_EQ(found->second, night);
    }
}

}

TEST(KilledNocturo, NoNightIsLostAndTheKilledOneIsCompletedAtTheNextStart)
{
    simtest::SimHome home;
    const QString history = home.path() + "/.local/share/com.kelvane.nocturo/sleepHistory.sqlite";
    // This builds 200 dark wakes of 20 s, 120 s apart from 100 s. The last begins at 100 + 120 ×
    // 199 = 23980 s, inside the 8 h = 28800 s night, so the analysis has a lot of work to do.
    QStringList busyNight{"sleep", "--for", "8h"};
    for (int wake = 0; wake < 200; ++wake)
        busyNight << "--dark-wake" << QString("%1s,20s,rtc/Maintenance").arg(100 + 120 * wake);

    struct Moment {
        const char* name;
        QStringList night;
        // Waits for the moment once nocturo-sim has started the night.
        std::function<bool(stagedNocturo&, QProcess& sim)> reach;
    };
    const Moment moments[] = {
        {"while the Mac sleeps", {"sleep", "--for", "7h", "--dark-wake", "2h,40s,rtc/Maintenance", "--hold", "2m"},
         [](stagedNocturo&, QProcess& sim) {
             // peek leaves the bytes in the buffer, and only the first 4096 bytes are searched.
             return waitFor([&] { return sim.peek(4096).contains("Holding the Mac asleep"); }, 60000);
         }},
        {"within the completion delay", {"sleep", "--for", "6h", "--dark-wake", "1h,30s,EC.LidOpen"},
         [](stagedNocturo&, QProcess& sim) {
             // The sim exits at the end of its night, and the program is killed at once after this
             // returns.
             return waitFor([&] { return sim.state() == QProcess::NotRunning; }, 60000) && sim.exitCode() == 0;
         }},
        {"during the analysis", busyNight,
         [](stagedNocturo& nocturo, QProcess& sim) {
             // The capture ends when the night is completed; its analysis follows at once.
             return waitFor([&] { return sim.state() == QProcess::NotRunning; }, 60000) && sim.exitCode() == 0
                    && waitFor([&] { return !nocturo.hasChild("log"); }, 10000);
         }},
    };

    // Each moment adds two nights: one that is allowed to finish and one that is killed.
    qint64 nights = 0;
    QList<qint64> expectedDarkWakes;
    storedHistory stored;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        stagedNocturo nocturo;
        ASSERT_TRUE(waitFor([&] { return nocturo.listening(); }, 30000)) << nocturo.output().toStdString();

        // A night that finishes (its capture ends when it is completed), then the one
        // that is killed.
        const simtest::Run finished = simtest::run(
            simtest::nocturoSim(), {"sleep", "--for", "8h", "--dark-wake", "3h,45s,rtc/Maintenance"});
        ASSERT_EQ(finished.code, 0) << finished.err.toStdString();
        // Waiting until no 'log' child remains keeps the finished night's analysis from
        // overlapping the night that is killed.
        ASSERT_TRUE(waitFor([&] { return !nocturo.hasChild("log"); }, 30000));
        QProcess sim;
        sim.setProcessChannelMode(QProcess::MergedChannels);
        sim.start(simtest::nocturoSim(), moment.night);
        ASSERT_TRUE(moment.reach(nocturo, sim)) << QString::fromUtf8(sim.readAll()).toStdString();
        nocturo.kill();
        sim.kill();
        sim.waitForFinished(10000);
        nights += 2;
        // A finished night expects its single dark wake plus the preparation, which is 2. The
        // killed night expects its --dark-wake entries plus one, e.g. 200 + 1 = 201 for the busy
        // night.
        expectedDarkWakes << 2 << moment.night.count("--dark-wake") + 1;

        const storedHistory killed = readHistory(history);
        EXPECT_EQ(killed.integrity, "ok");
        EXPECT_EQ(qint64(killed.nights.size()), nights);
        expectFinishedNightsKept(stored, killed);
        // An unfinished night has a null dark wake count, which reads as 0, so it must also have
        // no stretches.
        for (const auto& [uuid, night] : killed.nights)
            EXPECT_EQ(night.stretches, night.darkWakeCount) << "stretches come with the analysis that counts them";
        // The next moment compares against this snapshot, so a later start cannot alter nights
        // that were finished here.
        stored = killed;
    }

    // The last start completes the night killed last.
    {
        stagedNocturo nocturo;
        ASSERT_TRUE(waitFor([&] { return nocturo.listening(); }, 30000));
        // The completion line is awaited only when some stored night is unfinished. Otherwise the
        // block ends as soon as the program listens.
        const bool unfinished =
            std::any_of(stored.nights.begin(), stored.nights.end(), [](const auto& night) { return !night.second.finished; });
        if (unfinished)
            ASSERT_TRUE(waitFor(
                [&] { return nocturo.output().contains("sleepTracker.completeUnfinishedSessions completed"); }, 30000))
                << nocturo.output().toStdString();
    }
    const storedHistory restarted = readHistory(history);
    EXPECT_EQ(restarted.integrity, "ok");
    expectFinishedNightsKept(stored, restarted);
    QList<qint64> darkWakeCounts;
    int completedAtLaunch = 0;
    for (const auto& [uuid, night] : restarted.nights) {
        SCOPED_TRACE(uuid.toStdString());
        EXPECT_TRUE(night.finished);
        EXPECT_EQ(night.stretches, night.darkWakeCount);
        darkWakeCounts << night.darkWakeCount;
        // The bool adds as 0 or 1.
        completedAtLaunch += night.settings.contains("Completed At Launch");
    }
    // Nights are compared in start order: for these three moments that is 2, 2, 2, 2, 2, 201.
    EXPECT_EQ(darkWakeCounts, expectedDarkWakes) << "each with its preparation";
    EXPECT_GE(completedAtLaunch, 2) << "at least the nights killed asleep and within the completion delay";
}
