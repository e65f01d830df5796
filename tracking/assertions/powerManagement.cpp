/*
 * Thin wrappers that ask the platform's power preferences, registry and power server, and hand the
 * answers back as native dictionaries or an IOKit-style status. The two registry queries share
 * copyRegistryProperties. Every dictionary goes through dictionaryOf, which turns an absent or
 * non-dictionary answer into nil.
 */
#include "tracking/assertions/powerManagement.h"

#include "bridge/nsVariant.h"
#include "fw/Format.h"
#include "kit/KIVSystem.h"
#include "platform/Services.h"

namespace powerManagement {

namespace {

ns::Ref<ns::Dictionary> dictionaryOf(const std::optional<QVariantMap>& table)
{
    if (!table)
        return nullptr;
    ns::Ref<ns::Object> object = ns::objectFromVariant(*table);
    // Any conversion result other than a dictionary, such as a list or a string, is dropped and
    // nil returned.
    if (!ns::cast<ns::Dictionary>(object.get()))
        return nullptr;
    // take releases the object from `object`, so adopt makes the returned reference its single
    // owner.
    return ns::Ref<ns::Dictionary>::adopt(static_cast<ns::Dictionary*>(object.take()));
}

ns::Ref<ns::Dictionary> copyRegistryProperties(const QString& serviceClass)
{
    return dictionaryOf(platform::registry().copyProperties(serviceClass));
}

} // namespace

ns::Ref<ns::Dictionary> copyCurrentSettings()
{
    return dictionaryOf(platform::powerPreferences().copyCurrentSettings());
}

ns::Ref<ns::Dictionary> IORegCopyPowerManagement()
{
    return copyRegistryProperties(QStringLiteral("IOPMrootDomain"));
}

ns::Ref<ns::Dictionary> IORegCopyBatteryInformation()
{
    return copyRegistryProperties(QStringLiteral("AppleSmartBattery"));
}

std::int32_t IOPMSetBTWakeInterval(std::uint32_t newInterval, std::uint32_t& oldInterval)
{
    const platform::PowerServer::Result result = platform::powerServer().setBackgroundTaskWakeInterval(newInterval);
    // No connection to the server: answers kPowerServerUnreachable and leaves oldInterval
    // untouched.
    if (!result.reached) {
        if (KIV::useDetailedLogging)
            KIV::log(QStringLiteral("powerManagement.IOPMSetBTWakeInterval failed to get pm_server"));
        return kPowerServerUnreachable;
    }
    if (result.status != 0) {
        if (KIV::useDetailedLogging)
            KIV::log(QStringLiteral("powerManagement.IOPMSetBTWakeInterval failed with error code: ")
                     + QString::number(result.status));
        // A non-zero status from the server is passed through unchanged, and oldInterval is again
        // left as it was.
        return result.status;
    }
    if (KIV::useDetailedLogging) {
        // The pattern groups the digits by thousands in the log line.
        const QString pattern = QStringLiteral("###,###,###,###,###,###");
        KIV::log(QStringLiteral("powerManagement.IOPMSetBTWakeInterval from ")
                 + fw::Format(result.previousInterval, pattern) + QStringLiteral(" to ")
                 + fw::Format(newInterval, pattern));
    }
    // oldInterval is written only here, after a zero status.
    oldInterval = result.previousInterval;
    return 0;
}

}
