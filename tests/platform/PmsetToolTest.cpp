/*
 * Tests the pmset tool's listings and commands against a MacState. The assertions listing is read
 * back with small local readers that take it apart the way the program does: readListing sorts
 * lines by kind, hands them to readProcessLine or readKernelLine, and attaches each "Created for
 * PID" line to the process record before it. The settings listings and preference keys are checked
 * as the power source changes. runPmset is then driven against a SimHome state folder, rereading
 * the stored state after each call, to check which sources a change reaches, that bad arguments
 * fail with a message, and that failures leave the stored state byte for byte unchanged.
 */
#include "platform/PmsetTool.h"

#include "SimTestSupport.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The listing read the way the program reads it: by line kind, then field by field.
struct ProcessRecord {
    // All fields are kept as the text the listing shows; only the assertion's age is turned into a
    // number.
    QString pid, processName, id, type, message, createdForPID;
    qint64 seconds = 0;
};
struct KernelRecord {
    QString id, level, kind, description, owner;
};

// Reads "H:M:S" into seconds, so "05:30:02" gives 5*3600 + 30*60 + 2 = 19802. A missing part comes
// back from value() as an empty string, and an empty or non-numeric part counts as 0.
qint64 secondsOf(const QString& time)
{
    const QStringList parts = time.split(':');
    return parts.value(0).toLongLong() * 3600 + parts.value(1).toLongLong() * 60 + parts.value(2).toLongLong();
}

// The first colon ends the owner part, which has the form "pid 7(foo (bar))". The pid is the text
// before the first '('. The name is everything after that '(' minus the last character, so
// parentheses inside a name such as "foo (bar)" survive.
ProcessRecord readProcessLine(const QString& line)
{
    ProcessRecord record;
    const qsizetype colon = line.indexOf(':');
    QString name = line.left(colon).trimmed();
    if (name.startsWith("pid ", Qt::CaseInsensitive))
        name = name.mid(4);
    record.pid = name.section('(', 0, 0);
    record.processName = name.mid(record.pid.size() + 1).chopped(1);
    // The id is the text between the first '[' after the colon and the next ']'. The next three
    // blanks bound the age and the assertion type.
    const qsizetype open = line.indexOf('[', colon);
    record.id = line.mid(open + 1, line.indexOf(']', open) - open - 1);
    const qsizetype s1 = line.indexOf(' ', open + 1);
    const qsizetype s2 = line.indexOf(' ', s1 + 2);
    const qsizetype s3 = line.indexOf(' ', s2 + 1);
    // For example, an age of "00:03:11" reads as 191 seconds.
    record.seconds = secondsOf(line.mid(s1 + 1, s2 - s1 - 1));
    record.type = line.mid(s2 + 1, s3 - s2 - 1);
    // The +8 skips the marker `named: "`, and the message runs to the next quote, so blanks inside
    // the name are kept.
    const qsizetype named = line.indexOf("named: \"", s3) + 8;
    record.message = line.mid(named, line.indexOf('"', named) - named);
    return record;
}

// Kernel lines are read by markers rather than positions: each marked field runs to the next
// blank, except the description, which runs up to the blank before "owner=". The owner is the rest
// of the line.
KernelRecord readKernelLine(const QString& line)
{
    KernelRecord record;
    const auto field = [&](const QString& marker) {
        const qsizetype start = line.indexOf(marker) + marker.size();
        return line.mid(start, line.indexOf(' ', start) - start);
    };
    record.id = field("id=");
    record.level = field("level=");
    // Takes the text after the " 0x" marker up to a blank, such as "4=USB", and keeps the part
    // after '=' as the kind.
    record.kind = field(" 0x").section('=', 1, 1);
    const qsizetype description = line.indexOf("description=") + 12;
    const qsizetype owner = line.indexOf("owner=", description);
    record.description = line.mid(description, owner - 1 - description);
    record.owner = line.mid(owner + 6).trimmed();
    return record;
}

// The order of the tests matters. Lines with "pid " are taken as process lines first, so their own
// text cannot be misread as a kernel line. A continuation line is dropped if no process line has
// come before it, and chopped(1) drops its last character.
void readListing(const QString& listing, std::vector<ProcessRecord>& processes, std::vector<KernelRecord>& kernel)
{
    for (const QString& line : listing.split('\n')) {
        if (line.contains("pid ")) {
            processes.push_back(readProcessLine(line));
        } else if (line.contains("id=")) {
            kernel.push_back(readKernelLine(line));
        } else if (line.contains("Created for PID: ") && !processes.empty()) {
            processes.back().createdForPID = line.section("Created for PID: ", 1).chopped(1);
        }
    }
}

}

// Adds to the default profile one assertion whose process name holds parentheses and whose name
// holds blanks. Its start is 5h30m02s before a fixed now, so the expected age is exact.
TEST(Pmset, AssertionListingReadsBackAsTheHeldAssertions)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(23, 0), Qt::UTC);
    MacState state = MacState::defaultProfile(now);
    QJsonArray byProcess = state.value({"assertions", "byProcess"}).toArray();
    byProcess.append(QJsonObject{{"AssertPID", 7},
                                 {"Process Name", "foo (bar)"},
                                 {"AssertionId", 0xab},
                                 {"AssertType", "NoIdleSleepAssertion"},
                                 {"AssertName", "a name with blanks"},
                                 {"AssertStartWhen", now.addSecs(-(5 * 3600 + 30 * 60 + 2)).toString(Qt::ISODate)}});
    state.setValue({"assertions", "byProcess"}, byProcess);

    const QString listing = assertionsListing(state, now);
    EXPECT_TRUE(listing.contains("\nAssertion status system-wide:\n"));
    EXPECT_TRUE(listing.contains("\nListed by owning process:\n"));
    EXPECT_TRUE(listing.contains("\nKernel Assertions: 0x4=USB\n"));
    // The pattern allows any run of blanks before the count.
    EXPECT_TRUE(listing.contains(QRegularExpression("\n   PreventUserIdleSystemSleep +1\n")));

    std::vector<ProcessRecord> processes;
    std::vector<KernelRecord> kernel;
    readListing(listing, processes, kernel);
    // Three records in total: the two the default profile holds (pids 405 and WindowServer), then
    // the added one.
    ASSERT_EQ(processes.size(), 3u);
    EXPECT_EQ(processes[0].pid, "405");
    EXPECT_EQ(processes[0].processName, "coreaudiod");
    EXPECT_EQ(processes[0].id, "0x00000000000000ab");
    EXPECT_EQ(processes[0].seconds, 191);
    EXPECT_EQ(processes[0].type, "PreventUserIdleSystemSleep");
    EXPECT_TRUE(processes[0].message.startsWith("com.apple.audio."));
    EXPECT_EQ(processes[0].createdForPID, "600");
    EXPECT_EQ(processes[1].processName, "WindowServer");
    // WindowServer has no "Created for PID" line, so its field stays empty.
    EXPECT_EQ(processes[1].createdForPID, "");
    EXPECT_EQ(processes[2].pid, "7");
    EXPECT_EQ(processes[2].processName, "foo (bar)");
    EXPECT_EQ(processes[2].seconds, 5 * 3600 + 30 * 60 + 2);
    EXPECT_EQ(processes[2].message, "a name with blanks");

    ASSERT_EQ(kernel.size(), 1u);
    EXPECT_EQ(kernel[0].id, "500");
    EXPECT_EQ(kernel[0].level, "255");
    EXPECT_EQ(kernel[0].kind, "USB");
    EXPECT_EQ(kernel[0].description, "com.apple.usb.externaldevice.14200000");
    EXPECT_EQ(kernel[0].owner, "AppleUSB20XHCIPort");
}

// displaysleep follows the providing source: 10 on AC, 2 on battery. The custom listing puts the
// battery section first. Names with no preference key map to an empty string.
TEST(Pmset, SettingsListingsFollowThePowerSource)
{
    MacState state = MacState::defaultProfile(QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(currentSettingsListing(state).contains("\n displaysleep         10\n"));
    state.setPowerSourceState("Battery Power");
    EXPECT_TRUE(currentSettingsListing(state).contains("\n displaysleep         2\n"));
    const QString custom = customSettingsListing(state);
    EXPECT_TRUE(custom.startsWith("Battery Power:\n"));
    EXPECT_TRUE(custom.contains("\nAC Power:\n"));
    EXPECT_EQ(preferenceKeyForSetting("womp"), "Wake On LAN");
    EXPECT_EQ(preferenceKeyForSetting("powernap"), "DarkWakeBackgroundTasks");
    EXPECT_EQ(preferenceKeyForSetting("snooze"), "");
}

TEST(Pmset, ChangesTheSettingsOfTheChosenSources)
{
    simtest::SimHome home;
    // Output is written to local strings and discarded; only the exit status is returned.
    const auto pmset = [&](const QStringList& arguments) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        return runPmset(home.root(), arguments, outStream, errStream);
    };
    // Loads the state from disk on each call, so it sees exactly what runPmset stored.
    const auto setting = [&](const char* source, const char* key) {
        QString error;
        return MacState::loadOrCreate(home.root(), &error)->value({"pmPreferences", source, key}).toInt();
    };

    EXPECT_EQ(pmset({"-c", "womp", "0", "displaysleep", "5"}), 0);
    EXPECT_EQ(setting("AC Power", "Wake On LAN"), 0);
    EXPECT_EQ(setting("AC Power", "Display Sleep Timer"), 5);
    // -c changes only AC Power; the battery value keeps its default of 2.
    EXPECT_EQ(setting("Battery Power", "Display Sleep Timer"), 2);

    EXPECT_EQ(pmset({"-b", "sleep", "0"}), 0);
    EXPECT_EQ(setting("Battery Power", "System Sleep Timer"), 0);
    EXPECT_EQ(setting("AC Power", "System Sleep Timer"), 1);

    // -a writes the setting to both sources.
    EXPECT_EQ(pmset({"-a", "powernap", "0"}), 0);
    EXPECT_EQ(setting("AC Power", "DarkWakeBackgroundTasks"), 0);
    EXPECT_EQ(setting("Battery Power", "DarkWakeBackgroundTasks"), 0);

    // restoredefaults brings back the default values of both sources, shown here for AC womp 1, AC
    // displaysleep 10 and battery sleep 1.
    EXPECT_EQ(pmset({"restoredefaults"}), 0);
    EXPECT_EQ(setting("AC Power", "Wake On LAN"), 1);
    EXPECT_EQ(setting("AC Power", "Display Sleep Timer"), 10);
    EXPECT_EQ(setting("Battery Power", "System Sleep Timer"), 1);
}

TEST(Pmset, RefusesWhatPmsetDoesNotKnow)
{
    struct Case {
        QStringList arguments;
        const char* message;
    };
    const Case cases[] = {
        {{}, "usage"},
        {{"-g", "everything"}, "unknown -g option"},
        {{"-g", "assertions", "more"}, "unknown -g option"},
        {{"-c", "snooze", "1"}, "unknown setting \"snooze\""},
        {{"-c", "womp"}, "needs a value"},
        {{"-c", "womp", "on"}, "is not a value"},
        {{"-x", "womp", "1"}, "unknown option"},
        {{"restoredefaults", "now"}, "usage"},
    };
    simtest::SimHome home;
    QString error;
    // The first call makes sure a state file exists before the snapshot is taken, so the
    // comparison at the end checks the stored file.
    MacState::loadOrCreate(home.root(), &error);
    const QByteArray before = MacState::loadOrCreate(home.root(), &error)->toJson();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        EXPECT_NE(runPmset(home.root(), c.arguments, outStream, errStream), 0);
        // QTextStream buffers, so err holds the message only after a flush.
        errStream.flush();
        EXPECT_TRUE(err.contains(QLatin1String(c.message))) << err.toStdString();
    }
    EXPECT_EQ(MacState::loadOrCreate(home.root(), &error)->toJson(), before);

    // With no battery, -b has no source to change and must fail with status 1.
    ASSERT_TRUE(MacState::update(home.root(), [](MacState& state, QString*) {
        state.removeBattery();
        return true;
    }, &error));
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    EXPECT_EQ(runPmset(home.root(), {"-b", "sleep", "0"}, outStream, errStream), 1);
    errStream.flush();
    EXPECT_TRUE(err.contains("no battery"));
}
