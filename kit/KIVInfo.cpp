/*
 * Answers questions about the running application and its host for display and reports: version
 * and build texts, bundle identity and path, publisher fields from the bundle's Info dictionary,
 * OS version, computer name, signing identity and the architecture the build targets. The version
 * operations and isTranslocated read the passed application object; the others ask the main
 * bundle, the running application or the system. The signing functions share misCodeSigned, so
 * once infoSigningIdentity has run, infoIsCodeSigned answers from its result without checking
 * again.
 */
#include "kit/KIVInfo.h"

#include "bridge/CodeSigning.h"
#include "bridge/Foundation.h"
#include "bridge/HostValue.h"
#include "bridge/macOSSystem.h"
#include "fw/Text.h"
#include "platform/SystemInfo.h"

#include <cmath>

namespace KIV {

namespace {

// Looks the key up in the main bundle's Info dictionary and turns the host value into text.
QString bundleText(const char* key)
{
    return ns::hostValue(ns::Bundle::mainBundle()->objectForInfoDictionaryKey(QLatin1String(key))).toString();
}

// The processor type the program itself is built for.
constexpr uint64_t buildCPUType()
{
#if defined(__x86_64__)
    // 64-bit builds carry the macOSSystem 64-bit flag on top of the base type, which the
    // architecture name functions read; an unknown target yields 0.
    return 7 | macOSSystem::kCPUArch64Bit;
#elif defined(__aarch64__)
    return 12 | macOSSystem::kCPUArch64Bit;
#elif defined(__i386__)
    return 7;
#else
    return 0;
#endif
}

}

QString infoLocalizedAppName(const kit::ApplicationInfo&)
{
    return fw::Replace(ns::RunningApplication::current()->localizedName(), QStringLiteral(".debug"), QString());
}

QString infoVersionString(const kit::ApplicationInfo& app)
{
    const kit::VersionRecord v = app.version();
    // Example: short version "1.5.0" and build 130 give "1.5.0 (130)"; with build 0
    // infoBuildVersion falls back to the major version, giving "1.5.0 (1)".
    if (!v.shortVersion.isEmpty())
        return v.shortVersion + QStringLiteral(" (") + QString::number(qint64(infoBuildVersion(app))) + u')';
    // Without short text, versions 1, 5, 0 and build 130 give "1.5 (130)"; here the build is
    // printed as it is, so build 0 shows "(0)".
    QString text = QString::number(v.majorVersion) + u'.' + QString::number(v.minorVersion);
    if (v.patchVersion > 0)
        text += u'.' + QString::number(v.patchVersion);
    return text + QStringLiteral(" (") + QString::number(v.nonReleaseVersion) + u')';
}

float infoBuildVersion(const kit::ApplicationInfo& app)
{
    const kit::VersionRecord v = app.version();
    return float(v.nonReleaseVersion > 0 ? v.nonReleaseVersion : v.majorVersion);
}

QString infoBundleIdentifier(const kit::ApplicationInfo&)
{
    return ns::Bundle::mainBundle()->bundleIdentifier();
}

QString infoApplicationPath(const kit::ApplicationInfo&)
{
    return ns::Bundle::mainBundle()->bundlePath();
}

QString infoOSVersion(const kit::ApplicationInfo&)
{
    return Foundation::NSProcessInfoCurrent()->operatingSystemVersionString();
}

QString infoComputerName(const kit::ApplicationInfo&)
{
    return platform::systemInfo().computerName;
}

QString infoPublisherName(const kit::ApplicationInfo&)
{
    return bundleText("KLVBPublisherName");
}

QString infoPublisherURL(const kit::ApplicationInfo&)
{
    return bundleText("KLVBPublisherURL");
}

QString infoPublisherSupportEmail(const kit::ApplicationInfo&)
{
    return bundleText("KLVBPublisherSupportEmail");
}

QString infoProductURL(const kit::ApplicationInfo&)
{
    return bundleText("KLVBProductURL");
}

QString infoSigningIdentity(const kit::ApplicationInfo&)
{
    // The state is set to unsigned before the check, so a failed read leaves 1, and every call
    // here refreshes the value infoIsCodeSigned reuses.
    misCodeSigned = 1;
    const std::optional<ns::SigningInformation> info = ns::copySigningInformation();
    if (!info || !info->hasCertificates)
        return QStringLiteral("Not code signed");
    misCodeSigned = 2;
    return info->leafCertificateSummary;
}

bool infoIsCodeSigned(const kit::ApplicationInfo&)
{
    if (misCodeSigned == 0) {
        misCodeSigned = 1;
        const std::optional<ns::SigningInformation> info = ns::copySigningInformation();
        if (info && info->hasCertificates)
            misCodeSigned = 2;
    }
    return misCodeSigned == 2;
}

QString infoArchitecture(const kit::ApplicationInfo&, bool display)
{
    QString text = display ? macOSSystem::architectureDisplayName(buildCPUType())
                           : macOSSystem::architectureShortName(buildCPUType());
    // Only the answer 1 counts as translated; any other value adds nothing.
    if (macOSSystem::processIsTranslated() == 1)
        text += QStringLiteral("*t");
    return text;
}

bool isTranslocated(const kit::ApplicationInfo& app)
{
    const QString path = app.executablePath();
    return path.size() >= 9 && fw::eq(path.left(9), QStringLiteral("/private/"));
}

}
