/*
 * Builds a synthetic sleep history file for benchmarks. writeHistory creates the database, applies
 * the tracker's schema update and writes one configuration row. Then, inside one transaction, it
 * has the writer add each day's daytime events and that night's sleep. Each sleep carries a
 * generated powerd log from nightLog, and dark-wake rows that point at line ranges in it.
 * historyTracker opens a tracker database on a given file, and its clean runs only when asked.
 */
#include "HistoryGenerator.h"

#include "support/HistoryFixture.h"
#include "tracking/sleepTrackerDatabase.h"

#include <QStringList>

#include <stdexcept>

namespace bench {

double secondsSince(clockType::time_point start)
{
    return std::chrono::duration<double>(clockType::now() - start).count();
}

// A fixed configuration, so every generated history describes the same machine.
configurationRecord thisMac()
{
    return configurationRecord::make("C02BENCH", "MacBookPro18,3 arm64", "Version 14.5 (Build 23F79)", "1.5.0 (130)",
                                     true);
}

historyTracker::historyTracker(const QString& path, bool cleanOnConnect) : cleanOnConnect_(cleanOnConnect)
{
    file = path;
}

void historyTracker::connectOrFail()
{
    // Throws instead of returning, so a benchmark never runs against an unconnected history.
    connect();
    if (!isConnected)
        throw std::runtime_error("the history did not connect: " + file.toStdString());
}

void historyTracker::clean()
{
    // Without cleanOnConnect this does nothing, leaving an existing history's rows in place.
    if (cleanOnConnect_)
        sleepTrackerDatabase::clean();
}

namespace {

// Picked in turn by (i + index) % 5.
const char* const kWakeReasons[] = {"EC.LidOpen", "NUB.SPMISw3IRQ rtc/Maintenance", "EC.ARPT/Magic Packet",
                                    "RTC/SleepService", "EC.Thunderbolt/Network"};

// Adds seconds to the given date; offsets past 86400 land on the next day.
fw::Date at(const fw::Date& day, double secondsFromMidnight)
{
    fw::Date date = day;
    date.setTotalSeconds(day.TotalSeconds() + secondsFromMidnight);
    return date;
}

// A captured power log in the log tool's compact style, one sleep long; each dark wake
// is a stretch of lines that its row points at.
class nightLog {
public:
    explicit nightLog(const fw::Date& start)
    {
        // Two header lines come first, so the opening sleep line has index 2.
        lines_ << QStringLiteral("Filtering the log data using \"subsystem == \\\"powerd\\\"\"")
               << QStringLiteral("Timestamp               Ty Process[PID:TID]");
        add(start, "sleepWake", QStringLiteral("Entering Sleep state due to 'Idle Sleep'"));
    }

    void add(const fw::Date& when, const char* category, const QString& message)
    {
        lines_ << when.SQLDateTime() + QStringLiteral(".000 Df powerd[97:2f1e] [com.apple.powerd:")
                      + QLatin1String(category) + QStringLiteral("] ") + message;
    }
    // The zero-based index that the next add will take.
    qint64 nextLine() const { return lines_.size(); }
    QString text() const { return lines_.join(u'\n'); }

private:
    QStringList lines_;
};

QString settingsText()
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n");
    // Sixty integer entries with values i * 7 % 13, for example setting5 holds 35 % 13 = 9.
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("\t<key>setting%1</key>\n\t<integer>%2</integer>\n").arg(i).arg(i * 7 % 13);
    return text + QStringLiteral("</dict>\n</plist>\n");
}

QString assertionsText()
{
    QString text = QStringLiteral("Assertion status system-wide:\n   BackgroundTask                 1\n");
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("   pid %1(dasd): [0x0000%2] 00:00:%3 BackgroundTask named: \"com.apple.task.%4\"\n")
                    .arg(100 + i)
                    .arg(i)
                    .arg(10 + i)
                    .arg(i);
    return text;
}

class writer {
public:
    writer(nocturoDatabase& database, const historyShape& shape)
        : history_(database), shape_(shape), settings_(settingsText()), assertions_(assertionsText())
    {
    }

    void day(const fw::Date& midnight, int index)
    {
        for (int i = 0; i < shape_.batteryEventsPerDay; ++i) {
            // Events are spread over 14 hours from 08:00. With 4 per day they fall at 08:00,
            // 11:30, 15:00 and 18:30. The level on day 0 for i = 1 is 95 - 9 = 86.
            const double when = 8 * 3600 + i * (14.0 * 3600 / shape_.batteryEventsPerDay);
            history_.addEvent(at(midnight, when), sleepTrackerDatabase::kTypeBattery,
                              QString::number(95 - (index + i * 9) % 60));
        }
        history_.addEvent(at(midnight, 9 * 3600 + 600), sleepTrackerDatabase::kTypePowerSource,
                          QStringLiteral("Battery Power"));
        history_.addEvent(at(midnight, 18 * 3600 + 300), sleepTrackerDatabase::kTypePowerSource,
                          QStringLiteral("AC Power"));
        // Notes fall on days 3, 10, 17 and so on; the settings change falls on days 11, 40, 69 and
        // so on.
        if (index % 7 == 3)
            history_.addNote(at(midnight, 12 * 3600), QStringLiteral("Closed the lid before the train, day %1").arg(index));
        if (index % 29 == 11)
            history_.addEvent(at(midnight, 10 * 3600), sleepTrackerDatabase::kTypeSettingsChanged,
                              QStringLiteral("Fixed: Wake for network access in the Sleep Check Window"));
        // A 40-minute nap at 13:30 with two dark wakes, on days where index % napEvery is 1; a
        // napEvery of 0 turns naps off.
        if (shape_.napEvery > 0 && index % shape_.napEvery == 1)
            sleep(at(midnight, 13 * 3600 + 1800), 40 * 60, 2, index);
    }

    // A sleep from `start`, `seconds` long, with `darkWakes` dark wakes spread over it.
    void sleep(const fw::Date& start, double seconds, int darkWakes, int index)
    {
        const fw::Date end = at(start, seconds);
        nightLog log(start);
        struct stretch {
            fw::Date start;
            fw::Date end;
            QString reason;
            qint64 firstLine;
            qint64 lastLine;
        };
        std::vector<stretch> stretches;
        // Splits the sleep into darkWakes + 1 equal gaps. A 7.5-hour night with 4 dark wakes gives
        // 5400 s, and wake i starts at 5400 * (i + 1).
        const double spacing = seconds / (darkWakes + 1);
        for (int i = 0; i < darkWakes; ++i) {
            // Every tenth dark wake keeps the Mac up for a long while.
            const double length = (i + index) % 10 == 9 ? 700 : 40 + (i * 17 + index) % 80;
            const fw::Date wakeStart = at(start, spacing * (i + 1));
            const fw::Date wakeEnd = at(wakeStart, length);
            const QString reason = QLatin1String(kWakeReasons[(i + index) % std::size(kWakeReasons)]);
            const qint64 first = log.nextLine();
            log.add(wakeStart, "sleepWake", QStringLiteral("DarkWake from Deep Idle [CDN] : due to ") + reason);
            for (int a = 0; a < shape_.assertionLinesPerDarkWake; ++a) {
                // Assertion lines are spaced evenly inside the wake at length * a / (n + 1), so
                // the first one sits at the wake's start.
                const fw::Date when = at(wakeStart, length * a / (shape_.assertionLinesPerDarkWake + 1));
                log.add(when, "assertions",
                        QStringLiteral("Process dasd.110 %1 BackgroundTask \"com.apple.dasd.task.%2\" age:00:00:%3 "
                                       "id:51539637%4 [System: BackgroundTask]")
                            .arg(a % 2 ? QStringLiteral("Released") : QStringLiteral("Created"))
                            .arg(a / 2)
                            .arg(10 + a % 50, 2, 10, QLatin1Char('0'))
                            .arg(a));
            }
            if (i % 4 == 0)
                log.add(wakeStart, "battery",
                        QStringLiteral("Battery capacity change posted. Capacity:%1 IsCharging:No").arg(90 - i % 50));
            log.add(wakeEnd, "sleepWake", QStringLiteral("Entering Sleep state due to 'Maintenance Sleep'"));
            // The inclusive line range runs from the DarkWake line through the Maintenance Sleep
            // line.
            stretches.push_back({wakeStart, wakeEnd, reason, first, log.nextLine() - 1});
        }
        log.add(end, "sleepWake", QStringLiteral("Wake from Deep Idle [CDNVA] : due to EC.LidOpen"));

        testsupport::sleepDetails details;
        details.log = log.text();
        details.batteryBefore = 88;
        details.batteryAfter = 85;
        details.powerSourceBefore = QStringLiteral("Battery Power");
        details.settings = settings_;
        details.assertions = assertions_;
        details.wakeReason = QStringLiteral("EC.LidOpen");
        details.wakeReasonDiscovered = QStringLiteral("Lid Opened");
        details.sleepReason = QStringLiteral("Idle Sleep");
        details.darkWakeCount = darkWakes;
        details.darkWakeTotalTime = 60.0 * darkWakes;
        details.mAhBefore = 4200;
        details.mAhAfter = 4100;
        details.mAhCapacity = 4800;
        details.batteryHealth = 1;
        details.options = sleepTrackerDatabase::kOptionCollatedTracking;
        // Dark wakes are linked to the sleep by the uuid it returns, so they can only be added
        // after it.
        const QString uuid = history_.addSleep(start, end, details);
        for (const stretch& s : stretches)
            history_.addDarkWake(uuid, s.start, s.end, s.reason, s.firstLine, s.lastLine);
    }

private:
    testsupport::HistoryFixture history_;
    historyShape shape_;
    QString settings_;
    QString assertions_;
};

}

void writeHistory(const QString& path, const historyShape& shape, const configurationRecord& configuration)
{
    nocturoDatabase database;
    database.setDatabaseFile(path);
    if (!database.CreateDatabase())
        throw std::runtime_error("writeHistory: cannot create the history file");
    // The tracker's schema is applied to the new file before any row is written.
    sleepTrackerDatabase().databasePerformUpdate(database);
    // Nothing here needs to survive a crash of the generator.
    database.ExecuteSQL(QStringLiteral("PRAGMA synchronous = OFF;"));
    // The whole history goes into one transaction, committed once at the end.
    database.BeginTransaction();

    fw::Date today;
    today.setHour(0);
    today.setMinute(0);
    today.setSecond(0);
    fw::Date first = today;
    // Day index 0 is shape.days days before today's midnight.
    first.setDay(today.Day() - shape.days);

    fw::DatabaseRow row;
    row.setColumn(QStringLiteral("uuid"), configuration.uuid);
    row.setColumn(QStringLiteral("overview"), configuration.overview);
    row.setColumn(QStringLiteral("OSVersion"), configuration.OSVersion);
    row.setColumn(QStringLiteral("nocturoVersion"), configuration.nocturoVersion);
    row.setColumn(QStringLiteral("hasBattery"), configuration.hasBattery);
    // The configuration is stamped at the first day's midnight, before every generated row.
    row.setColumn(QStringLiteral("timestamp"), first.TotalSeconds());
    database.AddRow(QStringLiteral("configuration"), row);

    writer rows(database, shape);
    for (int index = 0; index < shape.days; ++index) {
        fw::Date midnight = first;
        midnight.setDay(first.Day() + index);
        rows.day(midnight, index);
        // The night from this day's evening to the next morning, the last one ending today.
        rows.sleep(at(midnight, 23 * 3600 + (index % 5) * 600), 7.5 * 3600, shape.darkWakesPerNight, index);
    }
    database.CommitTransaction();
    database.Close();
}

}
