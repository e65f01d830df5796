/*
 * Tests how NocturoCrashDetector finds the program's crash reports and builds the crash mail. The
 * reports live in the user's and the system's report folders. put writes files 15 ms apart, so
 * their creation order is known. findCrashReports lists only the program's own reports, newest
 * first. crashReportMail then builds a fixed subject and a body from the breadcrumb values passed
 * in. The body starts with an errorID, the uppercase MD5 hex of the quoted report. It ends with
 * the reference point, the restart flag, the sleep state and the report text.
 */
#include "diagnosticsTestScope.h"

#include "diagnostics/NocturoCrashDetector.h"
#include "diagnostics/diagnosticsFolders.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

class crashReport : public diagnosticsTestScope {
protected:
    crashReport() { detector = NocturoCrashDetector::make({}); }

    // A file of `text` in the folder, made now.
    static QString put(const QString& folder, const QString& name, const QByteArray& text)
    {
        QDir().mkpath(folder);
        QFile file(folder + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        QTest::qWait(15);  // creation times apart
        return file.fileName();
    }
    static QString md5(const QString& text)
    {
        // The errorID in each body. With no quoted report it is the hash of an empty string.
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    }

    std::shared_ptr<NocturoCrashDetector> detector;
    // Report files are matched on this name taken from the executable path.
    const QString app = QFileInfo(kit::application().executablePath()).fileName();
};

TEST_F(crashReport, QuotesTheNewestOfTheProgramsReportsInBothPlacesAndTellsWhereItStopped)
{
    const QString user = diagnosticsFolders::userLibrary() + "/Logs/DiagnosticReports";
    const QString system = diagnosticsFolders::systemRoot() + "/Library/Logs/CrashReporter";
    put(user, app + "_old.error", "old report");
    put(system, "Other_1.crash", "another program");
    put(system, app + "_1.crash.txt", "not a report");
    put(user + "/Retired", app.toUpper() + "-x.IPS", "newest report");

    // Two files are kept, newest first: the upper-case .IPS in a subfolder and the .error file.
    // Another program's .crash and the ".crash.txt" file are left out.
    const QList<QFileInfo> found = detector->findCrashReports(0);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].fileName(), app.toUpper() + "-x.IPS");
    EXPECT_EQ(found[1].fileName(), app + "_old.error");

    struct Case {
        const char* what;
        QVariantMap userInfo;
        QString report;
        QString quoted;
    };
    // The first case joins functionName and checkPoint with a dot, shows 1 for macAsleep as
    // "Preparing", and quotes the newest report. The second sets lastUpdateTotalSeconds an hour
    // ahead, so every report is older and none is quoted. There macAsleep 0 adds no sleep line.
    const Case cases[] = {
        {"a trail at a checkpoint, asleep, no time bound",
         {{"functionName", "dozoveDararOdazuvazod.start"}, {"checkPoint", "managing Wi-Fi"},
          {"MacRestartedSinceLastCheckIn", true}, {"macAsleep", 1}},
         "ReferencePoint: dozoveDararOdazuvazod.start.managing Wi-Fi\nMacRestarted: YES\nMac Sleep: Preparing\n\n"
         "CrashInformation: newest report",
         "newest report"},
        {"idle, a sleep state of 0, reports older than the breadcrumb",
         {{"macAsleep", 0},
          {"lastUpdateTotalSeconds", fw::Date::fromQDateTime(QDateTime::currentDateTime()).TotalSeconds() + 3600}},
         "ReferencePoint: None set\nMacRestarted: NO\n\nCrashInformation: None found",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString subject;
        QString body;
        detector->crashReportMail(c.userInfo, subject, body);
        EXPECT_EQ(subject, "Nocturo Crash Report");
        EXPECT_EQ(body, "\n\nerrorID: " + md5(c.quoted) + "\n" + c.report);
    }
    // section('/', 0, -2) drops "DiagnosticReports", giving ".../Logs/CrashReporter" in the user
    // library. That folder does not exist, so it is logged as an invalid path.
    EXPECT_TRUE(log.lines().contains("KIVAppDiagnostics.findCrashReports path invalid: \"" + user.section('/', 0, -2)
                                     + "/CrashReporter\"."));
}

}
