/*
 * Checks the KIV info lookups over a FakeApp or over the application read from the built bundle.
 * Version texts are formed from a VersionRecord, and missing bundle keys give empty strings. The
 * remaining tests cover the debug suffix of the app name, the cached code-signing state kept in
 * KIV::misCodeSigned, the architecture text with its translation mark, and detection of a
 * translocated launch from the executable path.
 */
#include "KitFixture.h"
#include "bridge/CodeSigning.h"

#include <QCoreApplication>

using KitInfo = KitFixture;

TEST_F(KitInfo, VersionTextsFromTheVersionRecord)
{
    struct Case {
        const char* shortVersion;
        int major, minor, patch, build;
        const char* text;
        float buildVersion;
    };
    // A non-empty short version is used as it stands. Otherwise major.minor is shown, with the
    // patch added only when it is positive (3 is shown, 0 and -2 are not). A build of 0 is shown
    // and returned as 1.
    const Case cases[] = {
        {"", 1, 5, 0, 130, "1.5 (130)", 130},
        {"1.5.0", 1, 5, 0, 130, "1.5.0 (130)", 130},
        {"1.5.0", 1, 5, 0, 0, "1.5.0 (1)", 1},
        {"", 1, 5, 3, 130, "1.5.3 (130)", 130},
        {"", 1, 5, -2, 130, "1.5 (130)", 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeApp app;
        app.record = {c.major, c.minor, c.patch, c.build, QString::fromLatin1(c.shortVersion)};
        EXPECT_EQ(KIV::infoVersionString(app), QLatin1String(c.text));
        EXPECT_EQ(KIV::infoBuildVersion(app), c.buildVersion);
    }
}

TEST_F(KitInfo, DefaultApplicationReadsTheBuiltInfoPlist)
{
    // kit::application() reads the property list staged with the build, so these expectations must
    // match that file.
    const kit::ApplicationInfo& app = kit::application();
    const kit::VersionRecord v = app.version();
    EXPECT_EQ(v.majorVersion, 1);
    EXPECT_EQ(v.minorVersion, 5);
    EXPECT_EQ(v.patchVersion, 0);
    EXPECT_EQ(v.nonReleaseVersion, 130);
    EXPECT_EQ(KIV::infoVersionString(app), QStringLiteral("1.5.0 (130)"));
    EXPECT_EQ(KIV::infoBundleIdentifier(app), QStringLiteral("com.kelvane.nocturo"));
    EXPECT_EQ(KIV::infoApplicationPath(app), QStringLiteral(NOCTURO_STAGE_DIR));
    EXPECT_EQ(KIV::infoPublisherName(app), QStringLiteral("Kelvane"));
    EXPECT_EQ(KIV::infoPublisherURL(app), QStringLiteral("https://www.kelvane.com"));
    EXPECT_EQ(KIV::infoPublisherSupportEmail(app), QStringLiteral("support@kelvane.com"));
    EXPECT_EQ(KIV::infoProductURL(app), QStringLiteral("https://www.kelvane.com/nocturo"));
    EXPECT_EQ(KIV::infoOSVersion(app), QStringLiteral("Version 14.5 (Build 23F79)"));
    // The computer name is compared with the platform's own value rather than a fixed text.
    EXPECT_EQ(KIV::infoComputerName(app), platform::systemInfo().computerName);
    // The default application reports no current thread.
    EXPECT_EQ(app.currentThread(), nullptr);
}

TEST_F(KitInfo, MissingBundleKeysGiveEmptyTexts)
{
    // Pointing the main bundle at the empty home leaves no property list, so each missing key
    // yields an empty string.
    ns::Bundle::setMainBundleRoot(home_.path());
    FakeApp app;
    EXPECT_EQ(KIV::infoPublisherSupportEmail(app), QString());
    EXPECT_EQ(KIV::infoBundleIdentifier(app), QString());
}

TEST_F(KitInfo, LocalizedNameLosesItsFirstDebug)
{
    // The application name is process-wide, so it is saved here and restored after the loop.
    const QString saved = QCoreApplication::applicationName();
    struct Case {
        const char* running;
        const char* shown;
    };
    // The first ".debug" is removed whatever its case, so ".DEBUG.debug" leaves ".debug", and a
    // name without the suffix is unchanged.
    for (const Case& c : {Case{"Nocturo.debug", "Nocturo"}, Case{"Nocturo.DEBUG.debug", "Nocturo.debug"}, Case{"Nocturo", "Nocturo"}}) {
        SCOPED_TRACE(c.running);
        QCoreApplication::setApplicationName(QString::fromLatin1(c.running));
        EXPECT_EQ(KIV::infoLocalizedAppName(FakeApp()), QLatin1String(c.shown));
    }
    QCoreApplication::setApplicationName(saved);
}

TEST_F(KitInfo, SigningStateIsCheckedOnceUnlessTheIdentityIsAsked)
{
    int queries = 0;
    std::optional<ns::SigningInformation> answer;
    // The provider counts its queries and returns answer, which starts empty, so the app is
    // reported as unsigned.
    ns::setSigningInformationProvider([&] {
        ++queries;
        return answer;
    });
    FakeApp app;
    EXPECT_FALSE(KIV::infoIsCodeSigned(app));
    EXPECT_FALSE(KIV::infoIsCodeSigned(app));
    // The second check uses the state cached in misCodeSigned and does not query again.
    EXPECT_EQ(queries, 1);
    // Asking for the identity queries the provider again and refreshes the cache: 1 after an
    // unsigned answer, 2 after a signed one.
    EXPECT_EQ(KIV::infoSigningIdentity(app), QStringLiteral("Not code signed"));
    EXPECT_EQ(KIV::misCodeSigned, 1);

    answer = ns::SigningInformation{true, QStringLiteral("Developer ID Application: Kelvane (ABCDE12345)")};
    EXPECT_EQ(KIV::infoSigningIdentity(app), QStringLiteral("Developer ID Application: Kelvane (ABCDE12345)"));
    EXPECT_EQ(KIV::misCodeSigned, 2);
    EXPECT_TRUE(KIV::infoIsCodeSigned(app));
    ns::setSigningInformationProvider({});

    // Setting the cache back to 0 forces a fresh query, which reports unsigned once the provider
    // has been removed.
    KIV::misCodeSigned = 0;
    EXPECT_FALSE(KIV::infoIsCodeSigned(app));
}

TEST_F(KitInfo, ArchitectureOfTheBuildMarksTranslation)
{
    FakeApp app;
    const QString shortName = KIV::infoArchitecture(app, false);
    const QString displayName = KIV::infoArchitecture(app, true);
#if defined(__x86_64__)
    EXPECT_EQ(shortName, QStringLiteral("x86_64"));
    EXPECT_EQ(displayName, QStringLiteral("Intel 64-Bit"));
#endif
    // With the system info overridden to a translated arm64 host, both forms of the build's own
    // architecture gain "*t".
    platform::SystemInfo mac = platform::systemInfo();
    mac.architecture = QStringLiteral("arm64");
    mac.rosettaTranslated = true;
    platform::setSystemInfoOverride(mac);
    EXPECT_EQ(KIV::infoArchitecture(app, false), shortName + QStringLiteral("*t"));
    EXPECT_EQ(KIV::infoArchitecture(app, true), displayName + QStringLiteral("*t"));
}

TEST_F(KitInfo, TranslocatedWhenRunFromPrivate)
{
    struct Case {
        const char* executable;
        bool translocated;
    };
    // A path under "/private/" counts in any case, but "/private" alone has no trailing separator
    // and does not.
    const Case cases[] = {
        {"/private/var/folders/xy/AppTranslocation/Nocturo.app/Contents/MacOS/Nocturo", true},
        {"/PRIVATE/tmp/Nocturo", true},
        {"/Applications/Nocturo.app/Contents/MacOS/Nocturo", false},
        {"/private", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        FakeApp app;
        app.executable = QString::fromLatin1(c.executable);
        EXPECT_EQ(KIV::isTranslocated(app), c.translocated);
    }
}
