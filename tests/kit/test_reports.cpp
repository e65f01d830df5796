/*
 * Checks the texts the kit builds for support mail: shortened processor, uptime and memory texts,
 * the application, hardware and OS report lines, and the mailto link that carries them. The
 * fixture swaps in a fixed application name for each test and restores the previous one
 * afterwards. That keeps any text that names the application predictable.
 */
#include "kit/KIVReports.h"

#include "KitFixture.h"
#include "bridge/CodeSigning.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

class KIVReports : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        savedName_ = QCoreApplication::applicationName();
        // EmailLink expects this name to replace "<APPNAME>" in the subject.
        QCoreApplication::setApplicationName(QStringLiteral("Nocturo"));
    }
    void TearDown() override
    {
        QCoreApplication::setApplicationName(savedName_);
        KitFixture::TearDown();
    }

private:
    QString savedName_;
};

TEST_F(KIVReports, Pieces)
{
    struct Text {
        const char* in;
        const char* out;
    };
    // Only the Core i9 and i7 names shrink to the family. Other processors pass through whole, and
    // the match is case-sensitive, so a leading "I9" stays as it is.
    for (const Text& c : {Text{"Intel(R) Core(TM) i9-9880H CPU @ 2.30GHz", "i9"}, Text{"Intel(R) Core(TM) i7-9750H", "i7"},
                          Text{"Intel(R) Xeon(R) W-3245 CPU @ 3.20GHz", "Intel(R) Xeon(R) W-3245 CPU @ 3.20GHz"},
                          Text{"Apple M2", "Apple M2"}, Text{"I9 lower-case letters differ", "I9 lower-case letters differ"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(KIV::reportProcessorText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
    // The expected text is what follows "up": its first two comma-separated pieces, joined by ", "
    // with their own spaces kept. Hence the three spaces in "3 days,   4:12". With no "up" in the
    // input, the result starts two characters in.
    for (const Text& c : {Text{"10:00  up 3 days,  4:12, 2 users, load averages: 1.2", "3 days,   4:12"},
                          Text{" 18:52:38 up  4:12,  2 users,  load average: 0.1", " 4:12,   2 users"},
                          Text{"no such thing, here", " such thing,  here"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(KIV::reportUptimeText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
    // Sizes use 1024-based units with at most one decimal. 17179869184 is 16 × 1024³ and
    // 9126805504 is 8.5 × 1024³, while 512 stays in bytes.
    EXPECT_EQ(KIV::reportMemoryText(17179869184ull), QStringLiteral("16 GB"));
    EXPECT_EQ(KIV::reportMemoryText(9126805504ull), QStringLiteral("8.5 GB"));
    EXPECT_EQ(KIV::reportMemoryText(512), QStringLiteral("512 bytes"));
    EXPECT_EQ(KIV::emailReferenceTag(123456789), QStringLiteral("31323334"));
}

TEST_F(KIVReports, ApplicationReportOfAnUnsignedNativeBuild)
{
    // Four parts joined by ", ": version with build number, a non-empty second part, a size in MB
    // or KB, and the code signing state.
    const QStringList parts = KIV::reportApplicationInfo().split(QStringLiteral(", "));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("1.5.0 (130)"));
    EXPECT_FALSE(parts[1].isEmpty());
    EXPECT_TRUE(parts[2].endsWith(QStringLiteral("MB")) || parts[2].endsWith(QStringLiteral("KB")));
    EXPECT_EQ(parts[3], QStringLiteral("Not code signed"));
}

TEST_F(KIVReports, HardwareReportPrefersTheProfilersModelName)
{
    platform::SystemInfo mac = platform::systemInfo();
    // The last four characters of this serial key the matching entry in the profiler cache written
    // below.
    mac.serialNumber = QStringLiteral("C02XK1ABJGH5");
    platform::setSystemInfoOverride(mac);
    // Without the cache file the text starts with the system model and holds a " Ghz, " clock
    // part.
    const QString plain = KIV::reportHardwareInformation();
    EXPECT_TRUE(plain.startsWith(mac.model + u' ')) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral(" Ghz, "))) << plain.toStdString();

    QDir(home_.path()).mkpath(QStringLiteral("Library/Preferences"));
    QFile cache(home_.path() + QStringLiteral("/Library/Preferences/com.apple.SystemProfiler.plist"));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    // Of the two cached names, only the one keyed by the serial's suffix is expected to lead the
    // report.
    cache.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CPU Names</key><dict>
<key>JGH5-en-US_US</key><string>MacBook Air (M2, 2022)</string>
<key>ZZZZ-en-US_US</key><string>Another Mac</string>
</dict></dict></plist>)");
    cache.close();
    EXPECT_TRUE(KIV::reportHardwareInformation().startsWith(QStringLiteral("MacBook Air (M2, 2022) ")));
}

TEST_F(KIVReports, SystemReport)
{
    const QString report = KIV::reportOSInformation();
    EXPECT_TRUE(report.startsWith(QStringLiteral("macOS ") + platform::systemInfo().productVersion + QStringLiteral(" (Build ")))
        << report.toStdString();
    // Exactly two ", " separators follow the "macOS <version> (Build " prefix.
    EXPECT_EQ(report.count(QStringLiteral(", ")), 2);
}

TEST_F(KIVReports, EmailLink)
{
    // Subject and body are percent-encoded. The reference tag goes into the subject in brackets,
    // and a newline ends the body.
    const QString link = KIV::emailToVendorLink(QStringLiteral("<APPNAME> Feedback"), QStringLiteral("Hi & thanks\n"),
                                                QStringLiteral("support@kelvane.com"), false, true, QStringLiteral("31323334"));
    EXPECT_EQ(link, QStringLiteral("mailto:support@kelvane.com?subject=Nocturo%20Feedback%20%5B31323334%5D&body=Hi%20%26%20thanks%0A"));

    // With the fourth argument set, the reports are added. With the fifth set, the body comes
    // first, then a blank line and the reports. With the fifth cleared, the reports lead and the
    // body closes the text. An empty address gives "mailto:?".
    const QString withReports = KIV::emailToVendorLink(QStringLiteral("Crash"), QStringLiteral("BODY"), QString(), true,
                                                       true, QStringLiteral("31323334"));
    EXPECT_TRUE(withReports.startsWith(QStringLiteral("mailto:?subject=Crash%20%5B31323334%5D&body=BODY%0A%0A1.5.0")));
    const QString before = QUrl::fromPercentEncoding(
        KIV::emailToVendorLink(QStringLiteral("Crash"), QStringLiteral("BODY"), QString(), true, false, QStringLiteral("1"))
            .section(QStringLiteral("&body="), 1)
            .toLatin1());
    EXPECT_TRUE(before.startsWith(QStringLiteral("1.5.0")));
    EXPECT_TRUE(before.endsWith(QStringLiteral("\n\nBODY")));
    EXPECT_EQ(before.count(u'\n'), 4);

    // A 20000-character body must decode to under 7000 characters, ending with the cut notice.
    const QString longBody(20000, u'x');
    const QString cut = QUrl::fromPercentEncoding(
        KIV::emailToVendorLink(QStringLiteral("Report"), longBody, QString(), false, true, QStringLiteral("1"))
            .section(QStringLiteral("&body="), 1)
            .toLatin1());
    EXPECT_LT(cut.size(), 7000);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("[The rest of this message was cut to fit into an e-mail.]")));
}

}
