/*
 * Builds the record that identifies the machine and its software. The identity is the upper-case
 * hex MD5 of the serial number followed directly by the hardware text. The overview joins the
 * hardware text and the system version with its "Version " word taken out.
 */
#include "tracking/configurationRecord.h"

#include "fw/Text.h"
#include "kit/KIVInfo.h"
#include "kit/KIVReports.h"
#include "platform/SystemInfo.h"

#include <QCryptographicHash>

configurationRecord configurationRecord::make(const QString& serialNumber, const QString& hardwareDescription,
                                              const QString& OSVersion, const QString& nocturoVersion,
                                              bool hasBattery)
{
    configurationRecord record;
    // Upper case, like every other identifier of the history; stored identities are
    // compared ignoring case anyway.
    record.uuid = QString::fromLatin1(
        QCryptographicHash::hash((serialNumber + hardwareDescription).toUtf8(), QCryptographicHash::Md5)
            .toHex()
            .toUpper());
    // For example, hardware "H" and OSVersion "Version X" give the overview "H with macOS X".
    record.overview = hardwareDescription + QStringLiteral(" with macOS ")
                      + fw::Replace(OSVersion, QStringLiteral("Version "), QString());
    record.OSVersion = OSVersion;
    record.nocturoVersion = nocturoVersion;
    record.hasBattery = hasBattery;
    return record;
}

configurationRecord configurationRecord::current()
{
    // Each value is read fresh on every call; nothing is cached between calls.
    return make(platform::systemInfo().serialNumber, KIV::reportHardwareInformation(),
                KIV::infoOSVersion(kit::application()), KIV::infoVersionString(kit::application()), platform::systemInfo().hasBattery);
}
