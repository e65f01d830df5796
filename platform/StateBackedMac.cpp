/*
 * Answers the Mac's service interfaces from the MacState that currentState() returns and records
 * changes through changeState(); subclasses supply both. Reads pick sections by key path and turn
 * them into Qt variants, giving nullopt or an empty value when a section is missing or of another
 * JSON type. Writes compute their new values inside the change, so they work on the state actually
 * being stored.
 */
#include "platform/StateBackedMac.h"

#include <QFile>
#include <QJsonArray>

#include <algorithm>

namespace platform {

namespace {

// The Mac hands assertion start times over as dates; the state keeps them as ISO texts.
QVariantMap assertionDescription(const QJsonObject& stored)
{
    // Every stored key is kept. Only a start time that parses as an ISO date becomes a QDateTime;
    // any other value stays text.
    QVariantMap description = stored.toVariantMap();
    const QDateTime started = QDateTime::fromString(stored.value("AssertStartWhen").toString(), Qt::ISODate);
    if (started.isValid())
        description.insert("AssertStartWhen", started);
    return description;
}

}

Services StateBackedMac::services()
{
    // The same object serves all seven interfaces of Services.
    return Services{this, this, this, this, this, this, this};
}

std::optional<QVariantMap> StateBackedMac::copyProperties(const QString& serviceClass) const
{
    const QJsonValue properties = currentState().value({"registry", serviceClass});
    if (!properties.isObject())
        return std::nullopt;
    QVariantMap table = properties.toObject().toVariantMap();
    // The boot session is this machine's boot, unless the state names one.
    if (serviceClass == QLatin1String("IOPMrootDomain") && !table.contains(QStringLiteral("BootSessionUUID"))) {
        // When the file cannot be opened, the table is returned without a boot session.
        QFile bootId(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        if (bootId.open(QIODevice::ReadOnly))
            table.insert(QStringLiteral("BootSessionUUID"), QString::fromLatin1(bootId.readAll().trimmed()).toUpper());
    }
    return table;
}

std::optional<QVariantList> StateBackedMac::copyPowerSources() const
{
    const QJsonValue sources = currentState().value({"powerSources"});
    if (!sources.isArray())
        return std::nullopt;
    return sources.toArray().toVariantList();
}

QString StateBackedMac::providingPowerSourceType() const
{
    return currentState().powerSourceState();
}

std::optional<QVariantMap> StateBackedMac::copyPMPreferences() const
{
    const QJsonValue preferences = currentState().value({"pmPreferences"});
    if (!preferences.isObject())
        return std::nullopt;
    return preferences.toObject().toVariantMap();
}

std::optional<QVariantMap> StateBackedMac::copyCurrentSettings() const
{
    // The settings in force are the preferences of the source that powers the Mac.
    const MacState state = currentState();
    // Picks the preferences keyed by the power source's name, so a source S gives pmPreferences.S;
    // if that is not an object, the result is nullopt.
    const QJsonValue settings = state.value({"pmPreferences", state.powerSourceState()});
    if (!settings.isObject())
        return std::nullopt;
    return settings.toObject().toVariantMap();
}

QVariantList StateBackedMac::copyScheduledPowerEvents() const
{
    // A missing or non-array section gives an empty list rather than nullopt.
    return currentState().value({"scheduledPowerEvents"}).toArray().toVariantList();
}

QVariantMap StateBackedMac::copyRepeatingPowerEvents() const
{
    return currentState().value({"repeatingPowerEvents"}).toObject().toVariantMap();
}

PowerServer::Result StateBackedMac::setBackgroundTaskWakeInterval(quint32 interval)
{
    Result result;
    // A server marked unreachable gets the default result back. A state without the flag counts as
    // reachable.
    if (!currentState().value({"powerServer", "reachable"}).toBool(true))
        return result;
    const bool stored = changeState([&](MacState& state) {
        // This is read inside the change, so the previous interval comes from the state being
        // stored; a missing one reads as 0.
        result.previousInterval = quint32(state.value({"powerServer", "backgroundTaskWakeInterval"}).toInteger());
        state.setValue({"powerServer", "backgroundTaskWakeInterval"}, qint64(interval));
    });
    // Reached is set even when storing failed; the status then tells the caller.
    result.reached = true;
    // Like a server that could not apply the value: a general error code.
    result.status = stored ? 0 : int(0xE00002BC);
    return result;
}

std::optional<QMap<qint64, QVariantList>> StateBackedMac::copyAssertionsByProcess() const
{
    const QJsonValue byProcess = currentState().value({"assertions", "byProcess"});
    if (!byProcess.isArray())
        return std::nullopt;
    QMap<qint64, QVariantList> assertions;
    for (const QJsonValue& stored : byProcess.toArray()) {
        const QJsonObject object = stored.toObject();
        // Assertions are grouped by AssertPID in stored order; one without a pid falls under 0.
        assertions[object.value("AssertPID").toInteger()].append(assertionDescription(object));
    }
    return assertions;
}

qint64 StateBackedMac::createAssertion(const QVariantMap& description)
{
    qint64 id = 0;
    const bool stored = changeState([&](MacState& state) {
        QJsonArray byProcess = state.value({"assertions", "byProcess"}).toArray();
        // Ids stay unique among the held assertions; the Mac's own are far apart.
        qint64 highest = 0;
        for (const QJsonValue& held : byProcess)
            highest = std::max(highest, held.toObject().value("AssertionId").toInteger());
        // With held ids 3 and 7 the new one is 8, and with none held it is 1. So 0 never names an
        // assertion and is returned on failure.
        id = highest + 1;
        QJsonObject assertion = QJsonObject::fromVariantMap(description);
        assertion.insert("AssertionId", id);
        if (!assertion.contains("AssertionTrueType"))
            assertion.insert("AssertionTrueType", assertion.value("AssertType"));
        if (!assertion.contains("AssertStartWhen"))
            assertion.insert("AssertStartWhen",
                             QDateTime::fromMSecsSinceEpoch(nowUtcMilliseconds(), Qt::UTC).toString(Qt::ISODate));
        byProcess.append(assertion);
        state.setValue({"assertions", "byProcess"}, byProcess);
    });
    return stored ? id : 0;
}

bool StateBackedMac::releaseAssertion(qint64 assertionID)
{
    bool found = false;
    const bool stored = changeState([&](MacState& state) {
        QJsonArray byProcess = state.value({"assertions", "byProcess"}).toArray();
        // Only the first assertion with the id is removed, and the state is written only when one
        // was found.
        for (qsizetype i = 0; i < byProcess.size(); ++i) {
            if (byProcess.at(i).toObject().value("AssertionId").toInteger() == assertionID) {
                byProcess.removeAt(i);
                found = true;
                break;
            }
        }
        if (found)
            state.setValue({"assertions", "byProcess"}, byProcess);
    });
    // False both for an unknown id and when the change could not be stored.
    return stored && found;
}

SystemInfo StateBackedMac::systemInfo() const
{
    return systemInfoOf(currentState());
}

SystemInfo systemInfoOf(const MacState& state)
{
    SystemInfo info;
    // Missing keys give empty strings and false. The serial number comes from the registry
    // section, not from "system".
    info.productVersion = state.value({"system", "productVersion"}).toString();
    info.buildVersion = state.value({"system", "buildVersion"}).toString();
    info.architecture = state.value({"system", "architecture"}).toString();
    info.model = state.value({"system", "model"}).toString();
    info.computerName = state.value({"system", "computerName"}).toString();
    info.rosettaTranslated = state.value({"system", "rosettaTranslated"}).toBool();
    info.serialNumber = state.value({"registry", "IOPlatformExpertDevice", "IOPlatformSerialNumber"}).toString();
    info.hasBattery = state.hasBattery();
    return info;
}

}
