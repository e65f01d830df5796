/*
 * Launch set-up and version comparison for the kit. Versions are packed into one number so that
 * ordering them is a plain integer comparison. initWithArguments keeps a fixed order: it sets the
 * version flags, initialises the bridges, applies the caller's defaults, logs the launch, and then
 * reads preferences. Because the defaults are applied before the reads, a caller's pair can set
 * this run's drawing preferences.
 */
#include "kit/KIVSystem.h"

#include "bridge/AppKit.h"
#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVInfo.h"

namespace KIV {

long long systemVersionNumber(long long major, long long minor, long long patch)
{
    return Foundation::versionNumber(major, minor, patch);
}

bool operatingSystemIsAtLeastVersion(long long major, long long minor, long long patch)
{
    const Foundation::NSOperatingSystemVersion v = Foundation::NSProcessInfoCurrent()->operatingSystemVersion();
    // Both sides are packed the same way, so by the header's formula 12.6.1 becomes 120601 against
    // 130000 for 13.0.0, and the result is false.
    return systemVersionNumber(v.majorVersion, v.minorVersion, v.patchVersion) >= systemVersionNumber(major, minor, patch);
}

void initWithArguments(const QList<QPair<QVariant, QVariant>>& pairs)
{
    const Foundation::NSOperatingSystemVersion v = Foundation::NSProcessInfoCurrent()->operatingSystemVersion();
    const long long number = systemVersionNumber(v.majorVersion, v.minorVersion, v.patchVersion);
    // Each test is strictly greater than one less than the threshold: 13.0.0 packs to 130000,
    // which is above 129999, while 12.99.99 packs to 129999 and stays false.
    operatingSystemisAtLeastVentura = number > 129999;
    operatingSystemisAtLeastBigSur = number > 101599;
    operatingSystemisAtLeastMojave = number > 101399;

    // AppKit reads the Mojave flag, so it comes after the flags.
    Foundation::init();
    AppKit::init();

    ns::UserDefaults* defaults = Foundation::NSUserDefaults_standard;
    // Pairs are applied in list order, so a later pair with the same key overrides an earlier one;
    // a key is used as its QVariant text.
    for (const auto& [key, value] : pairs) {
        const QString name = key.toString();
        if (!value.isValid())
            defaults->removeObjectForKey(name);
        else if (value.typeId() == QMetaType::Bool)
            defaults->setBool(value.toBool(), name);
        else if (value.typeId() == QMetaType::QString)
            defaults->setObject(Foundation::NSString(value.toString()).get(), name);
    }

    log(QStringLiteral("- launched version: ") + infoVersionString(kit::application()));

    // This read comes after the pairs, so a pair with this key decides the value for this run.
    pinstripesShouldDraw = defaults->boolForKey(QStringLiteral("drawPinStrips"));
    windowBackgroundUseTexture = defaults->boolForKey(QStringLiteral("kiv.windowBackground.useTexture"));
    appearanceFunctionSelector = AppKit::NSApplicationSharedApplication->respondsToSelector(u"effectiveAppearance")
        ? QStringLiteral("effectiveAppearance")
        : QStringLiteral("appearance");
}

}
