/*
 * Reads battery and power-source values from two platform sources: the first entry of the
 * power-source list, read key by key through descriptionReader, and the smart battery service's
 * property map in the registry. A reading writes an output argument only when it got a usable
 * value, so callers preset their defaults. A value that is missing or has an unusable shape is
 * logged under the calling operation's name and does not raise. Battery health is worked out from
 * the registry's full and design capacities, while the mAh map copies the registry's values
 * unchanged.
 */
#include "tracking/powerSourceReadings.h"

#include "bridge/nsVariant.h"
#include "fw/Format.h"
#include "kit/KIVSystem.h"
#include "platform/Services.h"

#include <QStringList>

#include <cmath>
#include <optional>

namespace {

const QString kCurrentCapacity = QStringLiteral("Current Capacity");
const QString kPowerSourceState = QStringLiteral("Power Source State");
const QString kOptimizedCharging = QStringLiteral("Optimized Battery Charging Engaged");
const QString kBatteryService = QStringLiteral("AppleSmartBattery");
const QString kInvalidWakeSeconds = QStringLiteral("BatteryInvalidWakeSeconds");

// A number's integer value: reals lose their fraction, as integerValue does.
qint64 integerValue(const QVariant& number)
{
    // Reals are truncated toward zero, so 57.9 gives 57 and -2.5 gives -2; every other type goes
    // through toLongLong.
    if (number.typeId() == QMetaType::Double || number.typeId() == QMetaType::Float)
        return static_cast<qint64>(std::trunc(number.toDouble()));
    return number.toLongLong();
}

// How the log shows a value it could not use.
QString describe(const QVariant& value)
{
    // Lists and maps are spelled out recursively, so a list holding 1 and a map with a = 2 shows
    // as "(1, {a = 2;})"; map entries come out in key order.
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList items;
        for (const QVariant& item : value.toList())
            items << describe(item);
        return QStringLiteral("(") + items.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QStringList items;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            items << it.key() + QStringLiteral(" = ") + describe(it.value()) + u';';
        return QStringLiteral("{") + items.join(u' ') + QStringLiteral("}");
    }
    // An invalid variant, as a missing value gives, prints as "(null)"; a type with no string
    // conversion prints as an empty string.
    if (!value.isValid())
        return QStringLiteral("(null)");
    return value.toString();
}

// One reading of a power source's description, by the one rule for every key: a
// missing value and an unusable one are logged, and the caller keeps its value.
class descriptionReader {
public:
    // The reader keeps only a reference to the description, so the map must outlive it; both
    // callers declare the map just before the reader.
    descriptionReader(const QVariantMap& description, const QString& operation)
        : description_(description), operation_(operation)
    {
    }

    // Accepts a number, or a non-empty list whose first item is a number or a string. The string
    // is trimmed and parsed, so [" 85 "] gives 85, while a string that does not parse gives 0 with
    // no log line. Anything else, an empty list included, is logged as unusable and yields
    // nothing.
    std::optional<qint64> integer(const QString& key, const QString& missingWording, const QString& label) const
    {
        const QVariant value = description_.value(key);
        if (!value.isValid()) {
            logMissing(key, missingWording);
            return std::nullopt;
        }
        if (ns::isNumberVariant(value))
            return integerValue(value);
        if (value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty()) {
            const QVariant first = value.toList().first();
            if (ns::isNumberVariant(first))
                return integerValue(first);
            if (first.typeId() == QMetaType::QString)
                return static_cast<qint64>(first.toString().trimmed().toLongLong());
        }
        logUnusable(label, value);
        return std::nullopt;
    }

    // A string comes back as it is; for a non-empty list the first item is rendered by describe,
    // so a first item of 3 gives "3". Other types are logged and yield nothing.
    std::optional<QString> text(const QString& key, const QString& missingWording, const QString& label) const
    {
        const QVariant value = description_.value(key);
        if (!value.isValid()) {
            logMissing(key, missingWording);
            return std::nullopt;
        }
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        if (value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty())
            return describe(value.toList().first());
        logUnusable(label, value);
        return std::nullopt;
    }

private:
    void logMissing(const QString& key, const QString& wording) const
    {
        // A log line reads, for example, the operation, then "No result for", then the key in
        // quotes.
        KIV::log(operation_ + u' ' + wording + QStringLiteral(" \"") + key + u'"');
    }
    void logUnusable(const QString& label, const QVariant& value) const
    {
        KIV::log(operation_ + u' ' + label + describe(value));
    }

    const QVariantMap& description_;
    QString operation_;
};

// The raw key when the registry holds it, else the fallback key (which may be absent too).
QVariant batteryValue(const QVariantMap& properties, const QString& rawKey, const QString& fallbackKey)
{
    // contains decides, so a raw key that is present but holds an invalid value still wins over
    // the fallback.
    return properties.contains(rawKey) ? properties.value(rawKey) : properties.value(fallbackKey);
}

}

// Uses the platform's own services. Both constructors keep the two sources by reference, so the
// sources must outlive this object.
powerSourceReadings::powerSourceReadings() : powerSourceReadings(platform::powerSources(), platform::registry()) {}

powerSourceReadings::powerSourceReadings(const platform::PowerSources& powerSources, const platform::Registry& registry)
    : powerSources_(powerSources), registry_(registry)
{
}

void powerSourceReadings::currentPowerSourceAndBatteryStats(QString& powerSource, double& charge,
                                                            qint64& optimizedCharging, qint64& health) const
{
    const std::optional<QVariantList> sources = powerSources_.copyPowerSources();
    // Without any source, only the power source is set. Charge, optimized charging and health keep
    // the caller's values, and the registry is never asked.
    if (!sources || sources->isEmpty()) {
        powerSource = QStringLiteral("AC Power");
        return;
    }

    const QString operation = QStringLiteral("sessionTracker.currentPowerSourceAndBatteryStats");
    // Only the first listed source is read.
    const QVariantMap description = sources->first().toMap();
    const descriptionReader reader(description, operation);
    if (auto value = reader.integer(kCurrentCapacity, QStringLiteral("No result for"), QStringLiteral("Battery Charge: ")))
        charge = static_cast<double>(*value);
    if (auto value = reader.text(kPowerSourceState, QStringLiteral("No result for"), QStringLiteral("powerSource: ")))
        powerSource = *value;
    if (auto value = reader.integer(kOptimizedCharging, QStringLiteral("No value for"),
                                    QStringLiteral("optimizedBatteryCharging: ")))
        optimizedCharging = *value;

    // With no battery service in the registry, health stays as the caller set it.
    const std::optional<QVariantMap> battery = registry_.copyProperties(kBatteryService);
    if (!battery)
        return;
    const QVariant full = batteryValue(*battery, QStringLiteral("AppleRawMaxCapacity"), QStringLiteral("MaxCapacity"));
    const QVariant design = battery->value(QStringLiteral("DesignCapacity"));
    // Both capacities must be numbers; when neither full-capacity key exists, the invalid variant
    // ends the reading here.
    if (!ns::isNumberVariant(full) || !ns::isNumberVariant(design))
        return;
    // A battery whose full capacity exceeds its design capacity yields a health above 100.
    const double fullCapacity = full.toDouble();
    const double designCapacity = design.toDouble();
    // A battery that reports no design capacity has no health to speak of; the caller's
    // value stands.
    if (designCapacity == 0)
        return;
    // The quotient first, as the system's readers do: 5700 of 10000 is 56, not 57.
    health = static_cast<qint64>(std::trunc(fullCapacity / designCapacity * 100));
    if (KIV::useDetailedLogging)
        KIV::log(operation + QStringLiteral(" battery health: (") + fw::Format(fullCapacity, "###,###")
                         + QStringLiteral(" / ") + fw::Format(designCapacity, "###,###") + QStringLiteral(") * 100 = ")
                         + fw::Format(static_cast<double>(health), "#") + u'%');
}

// The argument is replaced, not merged, so entries from an earlier call are lost. A key appears
// only when the registry had a value, so true can come back with an empty map, and a caller
// reading "charge" then gets an invalid variant.
bool powerSourceReadings::currentBatterymAh(QVariantMap& information) const
{
    const std::optional<QVariantMap> battery = registry_.copyProperties(kBatteryService);
    if (!battery)
        return false;

    QVariantMap readings;
    const QVariant charge = batteryValue(*battery, QStringLiteral("AppleRawCurrentCapacity"), QStringLiteral("CurrentCapacity"));
    const QVariant capacity = batteryValue(*battery, QStringLiteral("AppleRawMaxCapacity"), QStringLiteral("MaxCapacity"));
    if (charge.isValid())
        readings.insert(QStringLiteral("charge"), charge);
    if (capacity.isValid())
        readings.insert(QStringLiteral("capacity"), capacity);
    // Copied under its own registry name; its absence is logged only with detailed logging on.
    if (battery->contains(kInvalidWakeSeconds))
        readings.insert(kInvalidWakeSeconds, battery->value(kInvalidWakeSeconds));
    else if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("sessionTracker.currentBatterymAh kIOPMPSInvalidWakeSecondsKey not found."));
    information = readings;
    return true;
}

// A missing source leaves percent as it was without a log line; a missing or unusable capacity is
// logged by the reader.
void powerSourceReadings::currentBatteryChargeAsPercent(double& percent) const
{
    const std::optional<QVariantList> sources = powerSources_.copyPowerSources();
    if (!sources || sources->isEmpty())
        return;
    const QVariantMap description = sources->first().toMap();
    const descriptionReader reader(description, QStringLiteral("sessionTracker.currentBatteryChargeAsPercent"));
    if (auto value = reader.integer(kCurrentCapacity, QStringLiteral("No result for"), QStringLiteral("Battery Charge: ")))
        percent = static_cast<double>(*value);
}
