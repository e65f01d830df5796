/*
 * Tests how powerlog formats and reads log lines. Lines are built by formatLine with a fixed time
 * and pid 321, then read back by the reader namespace, which mimics the program's log readers:
 * fixed byte positions and the first substring that matches. A change of wording or layout that
 * would break those readers therefore fails here. The tests also check the headings, which filters
 * select a parsed line, and that parseLine reads timestamps exactly as QDateTime::fromString does
 * with the same format, in several time zones.
 */
#include "platform/PowerLog.h"
#include "support/TimeZoneScope.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// How the program's log readers take a line apart: byte positions, first matches.
namespace reader {

// A dated line has '-' at byte 4, as in "2026-12-13", which keeps the two headings from being read
// as entries.
bool isDated(const QString& line)
{
    return line.size() >= 5 && line.at(4) == QLatin1Char('-');
}

QDateTime timestamp(const QString& line)
{
    // Only the first 19 bytes are read, so milliseconds are dropped: ".123" does not reach the
    // result.
    return QDateTime::fromString(line.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The entry's first 27 bytes plus its process field.
qsizetype headWidth(const QString& line)
{
    // The 27 bytes are the 23-byte timestamp, a blank, the two-character type and a blank. Field 3
    // of a blank split is the process field. For example, "powerd[321:2f1e]" has 16 bytes, which
    // gives a head of 43.
    return 27 + line.split(QLatin1Char(' ')).value(3).size();
}

// The kinds in the order the power log parser tests for them.
QString kind(const QString& line)
{
    // The first entry that matches wins, so any line containing "powerd:sleepWake]" that also
    // contains an earlier marker is classed by that earlier marker. Assertion lines match none of
    // these and come out as "other".
    const std::pair<const char*, const char*> kinds[] = {
        {":wakeRequests] Wake timer expired for", "wake timer"},
        {"Battery capacity change posted", "battery"},
        {"Battery percentage last ", "battery"},
        {"Power Source change.", "power source"},
        {"powerd:sleepWake]", "sleep and wake"},
    };
    for (const auto& [text, name] : kinds)
        if (line.contains(QLatin1String(text)))
            return QString::fromLatin1(name);
    return QStringLiteral("other");
}

// Tries the ": due to " form first, then a bare " due to ". With neither, it drops the first 7
// characters.
QString startReason(const QString& line)
{
    if (line.contains(QLatin1String(": due to ")))
        return line.section(QStringLiteral(": due to "), 1);
    if (line.contains(QLatin1String(" due to ")))
        return line.section(QStringLiteral(" due to "), 1);
    return line.mid(7);
}

QString endReason(const QString& line)
{
    const qsizetype p = line.indexOf(QLatin1String(" due to "));
    // Skips the 8 characters of " due to " plus one more and drops the last character, so the
    // reason must be wrapped in one character on each side.
    return line.mid(p + 9, line.size() - (p + 9) - 1);
}

QString capacity(const QString& line)
{
    // The first blank ends the value, so the number must follow "Capacity:" directly.
    return line.section(QStringLiteral("Capacity:"), 1).section(QLatin1Char(' '), 0, 0);
}

QString source(const QString& line)
{
    // Takes only the field after the first "Source:", stopping at any second one.
    return line.section(QStringLiteral("Source:"), 1, 1);
}

}

// Fixed time 01:12:05.123 and pid 321, so every expected line and field below can be given
// exactly.
QString lineWith(const QString& category, const QString& message)
{
    const QDateTime time(QDate(2026, 12, 13), QTime(1, 12, 5, 123));
    return powerlog::formatLine({time, category, message, 321});
}

}

TEST(PowerLog, LinesHaveTheCompactStyleLayout)
{
    const QString line = lineWith("sleepWake", powerlog::darkWake("EC.LidOpen"));
    EXPECT_EQ(line, "2026-12-13 01:12:05.123 Df powerd[321:2f1e] [com.apple.powerd:sleepWake] "
                    "DarkWake from Deep Idle [CDN] : due to EC.LidOpen");
    EXPECT_TRUE(reader::isDated(line));
    EXPECT_EQ(reader::timestamp(line), QDateTime(QDate(2026, 12, 13), QTime(1, 12, 5)));
    // The time sits at bytes 11 to 18 and the type at bytes 24 to 26, where the readers expect
    // them.
    EXPECT_EQ(line.mid(11, 8), "01:12:05");
    EXPECT_EQ(line.mid(24, 3), "Df ");
    // The head ends just before the blank in front of the category tag.
    EXPECT_TRUE(line.mid(reader::headWidth(line)).startsWith(" [com.apple.powerd:sleepWake] "));
}

// Each message built by powerlog must be classed as the right kind and yield its value through the
// matching reader. A null reader means only the kind is checked.
TEST(PowerLog, MessagesCarryWhatTheLogParsersReadFromThem)
{
    struct Case {
        const char* name;
        QString category;
        QString message;
        const char* kind;
        std::function<QString(const QString&)> read;
        const char* value;
    };
    const Case cases[] = {
        {"wake timer", "wakeRequests", powerlog::wakeTimerExpired("com.apple.powerd.maintenance"), "wake timer",
         nullptr, ""},
        {"battery", "battery", powerlog::batteryChanged(81, false), "battery", reader::capacity, "81"},
        {"to AC", "battery", powerlog::powerSourceChanged(true), "power source", reader::source, "AC"},
        {"to battery", "battery", powerlog::powerSourceChanged(false), "power source", reader::source, "Batt"},
        {"dark wake", "sleepWake", powerlog::darkWake("EC.LidOpen"), "sleep and wake", reader::startReason,
         "EC.LidOpen"},
        {"dark wake with spaces", "sleepWake", powerlog::darkWake("wifibt bluetooth-pcie"), "sleep and wake",
         reader::startReason, "wifibt bluetooth-pcie"},
        {"sleep entry", "sleepWake", powerlog::sleepEntered("Maintenance Sleep"), "sleep and wake", reader::endReason,
         "Maintenance Sleep"},
        {"thermal entry", "sleepWake", powerlog::sleepEntered("Dark Wake Thermal Emergency"), "sleep and wake",
         reader::endReason, "Dark Wake Thermal Emergency"},
        {"full wake", "sleepWake", powerlog::fullWake("EC.PowerButton/HID Activity"), "sleep and wake",
         reader::startReason, "EC.PowerButton/HID Activity"},
        {"assertion", "assertions",
         powerlog::assertion("dasd", 411, "Created", "BackgroundTask", "com.apple.dasd.maintenance", 0, 77), "other",
         nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = lineWith(c.category, c.message);
        EXPECT_EQ(reader::kind(line), c.kind);
        if (c.read)
            EXPECT_EQ(c.read(line), c.value);
    }

    // Dark wake, sleep entry and full wake must be told apart by their substrings alone. A full
    // wake carries neither of the other markers, yet still contains "wake from" in some letter
    // case.
    const QString darkWake = lineWith("sleepWake", powerlog::darkWake("rtc/Maintenance"));
    const QString entry = lineWith("sleepWake", powerlog::sleepEntered("Maintenance Sleep"));
    const QString wake = lineWith("sleepWake", powerlog::fullWake("EC.LidOpen"));
    EXPECT_TRUE(darkWake.contains("DarkWake from "));
    EXPECT_TRUE(entry.contains("Entering Sleep state"));
    EXPECT_FALSE(wake.contains("DarkWake from ") || wake.contains("Entering Sleep state"));
    EXPECT_TRUE(wake.contains("wake from", Qt::CaseInsensitive));
}

// The text before the first quote is "<process>.<pid> <action> <type>". The last two words are
// taken off the end, so the rest may hold blanks. The age 3725 s is 3600 + 120 + 5, written as
// 01:02:05. The id 51539607553 is above 2^32, so it must be written in full.
TEST(PowerLog, AssertionLinesReadAsTheDaemonsAssertionRecords)
{
    const QString line = lineWith("assertions", powerlog::assertion("com.apple.dasd", 411, "Released", "BackgroundTask",
                                                                    "com.apple.dasd.maintenance", 3725, 51539607553));
    const QString marker = "powerd:assertions] Process ";
    ASSERT_TRUE(line.contains(marker));
    const QString rest = line.section(marker, 1);
    QStringList head = rest.section('"', 0, 0).trimmed().split(' ');
    EXPECT_EQ(head.takeLast(), "BackgroundTask");
    EXPECT_EQ(head.takeLast(), "Released");
    EXPECT_EQ(head.join(' '), "com.apple.dasd.411");
    EXPECT_EQ(rest.section('"', 1, 1), "com.apple.dasd.maintenance");
    const QString tail = rest.section('"', 2);
    EXPECT_EQ(tail.section("age:", 1).section(' ', 0, 0), "01:02:05");
    EXPECT_EQ(tail.section("id:", 1).section(' ', 0, 0), "51539607553");
}

TEST(PowerLog, HeadingsAreTheLogToolsOwn)
{
    LogFilter subsystem;
    subsystem.subsystem = "powerd";
    EXPECT_EQ(powerlog::filterHeading(subsystem), "Filtering the log data using \"subsystem == \"powerd\"\"");
    const QString columns = QString::fromLatin1(powerlog::kColumnHeading);
    // "Timestamp" (9) plus 15 blanks plus "Ty Process[PID:TID]" (19) gives 43, which puts "Ty" at
    // byte 24, the same column as the type in entry lines.
    EXPECT_EQ(columns.size(), 43);
    EXPECT_EQ(columns, "Timestamp" + QString(15, ' ') + "Ty Process[PID:TID]");
    EXPECT_FALSE(reader::isDated(columns));
    EXPECT_FALSE(reader::isDated(powerlog::filterHeading(subsystem)));
}

// The fourth filter field decides whether lines of type "I " can be selected. A subsystem matches
// in both its short form and its full com.apple form.
TEST(PowerLog, FiltersSelectByProcessOrSubsystem)
{
    const QString line = lineWith("battery", powerlog::batteryChanged(80, false));
    PowerLogEntry info{QDateTime(QDate(2026, 12, 13), QTime(1, 0)), "sleepWake", "detail", 321};
    info.type = "I ";
    struct Case {
        const char* name;
        QString line;
        LogFilter filter;
        bool selected;
    };
    const Case cases[] = {
        {"same process", line, {LogFilter::Kind::Process, 321, {}, false}, true},
        {"other process", line, {LogFilter::Kind::Process, 322, {}, false}, false},
        {"short subsystem", line, {LogFilter::Kind::Subsystem, 0, "powerd", false}, true},
        {"full subsystem", line, {LogFilter::Kind::Subsystem, 0, "com.apple.powerd", false}, true},
        {"other subsystem", line, {LogFilter::Kind::Subsystem, 0, "bluetoothd", false}, false},
        {"info left out", powerlog::formatLine(info), {LogFilter::Kind::Process, 321, {}, false}, false},
        {"info asked for", powerlog::formatLine(info), {LogFilter::Kind::Process, 321, {}, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CompactLine> parsed = powerlog::parseLine(c.line);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(powerlog::matches(c.filter, *parsed), c.selected);
    }
    // parseLine rejects empty text, the column heading, a date with no entry after it, and a pid
    // that is not a number.
    for (const char* text : {"", "Timestamp               Ty Process[PID:TID]", "2026-12-13 garbage",
                             "2026-12-13 01:12:05.123 Df powerd[x:1] [com.apple.powerd:battery] m"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(powerlog::parseLine(QString::fromLatin1(text)));
    }
}

TEST(PowerLog, LineTimesReadAsTheLogToolsTimestampFormatReadsThem)
{
    // Lines of one second share the work of reading it; the zone in force still counts
    // (the list begins and ends with the same second).
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    // Berlin and New York put the spring gap and the repeated hour on different dates, so each
    // zone meets both normal and shifted times.
    const char* zones[] = {"Europe/Berlin", "America/New_York", "Europe/Berlin"};
    // The list also holds times fromString may reject, such as February 29 of 2026, hour 24,
    // minute 60, year 0 and a one-digit millisecond. parseLine must agree with fromString on which
    // of them are valid.
    const char* times[] = {
        "2026-07-01 12:00:00.000", "2026-03-29 01:59:59.999", "2026-03-29 02:30:00.000", "2026-03-29 03:00:00.001",  // the spring gap
        "2026-10-25 02:30:00.250", "2026-10-25 02:30:00.750",  // the repeated hour
        "2026-03-08 02:30:00.000", "2026-02-29 12:00:00.000", "2026-12-13 24:00:00.000",
        "2026-12-13 01:12:05.5",   "2026-12-13 01:12:05.123", "2026-12-13 01:12:05.124", "0000-01-01 00:00:00.000",
        "2026-12-13 01:60:05.123", "2026-07-01 12:00:00.500",
    };
    for (const char* zone : zones) {
        testsupport::TimeZoneScope scope(zone);
        for (const char* time : times) {
            SCOPED_TRACE(std::string(zone) + " " + time);
            // Only the time changes; the rest of the line is a fixed, well-formed tail.
            const QString line = QString::fromLatin1(time) + " Df powerd[321:2f1e] [com.apple.powerd:sleepWake] x";
            const QDateTime expected = QDateTime::fromString(QString::fromLatin1(time), format);
            const std::optional<CompactLine> parsed = powerlog::parseLine(line);
            EXPECT_EQ(parsed.has_value(), expected.isValid());
            if (parsed && expected.isValid())
                EXPECT_EQ(parsed->time.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        }
    }
}
