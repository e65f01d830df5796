/*
 * Keeps the simulated Mac's state as one JSON document. defaultProfile builds a complete starting
 * Mac. fromJson checks a read document's version, required sections and clock offset.
 * loadOrCreate, save and update move the document to and from the state file under a root, with
 * update doing a locked read-change-write. Values are reached by key paths through nested objects,
 * and the clock, power-source and battery helpers keep related fields consistent, such as Is
 * Charging with the power state and the capacity.
 */
#include "platform/MacState.h"

#include "platform/SimRoot.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// fromJson refuses a document in which any of these is missing or is not an object.
const QStringList kRequiredSections = {QStringLiteral("system"), QStringLiteral("clock"),
                                       QStringLiteral("registry"), QStringLiteral("pmPreferences"),
                                       QStringLiteral("assertions")};

// Kept as a property-list text stored under com.apple.ncprefs / dnd_prefs in the default
// preferences, not as nested JSON.
const char kDndPrefs[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n"
    "\t<key>dndDisplayLock</key>\n\t<false/>\n"
    "\t<key>dndDisplaySleep</key>\n\t<false/>\n"
    "\t<key>dndMirrored</key>\n\t<true/>\n"
    "\t<key>facetimeCanBreakDND</key>\n\t<false/>\n"
    "\t<key>repeatedFacetimeCallsBreaksDND</key>\n\t<false/>\n"
    "</dict>\n</plist>\n";

bool clockOffsetInRange(const QJsonValue& offset)
{
    // A value that is not a whole number yields `outside`, one past the limit, so it fails the
    // range test. For example, 1.5 or a string is refused, while exactly
    // ±kMaxClockOffsetMilliseconds passes.
    constexpr qint64 outside = MacState::kMaxClockOffsetMilliseconds + 1;
    const qint64 milliseconds = offset.toInteger(outside);
    return milliseconds >= -MacState::kMaxClockOffsetMilliseconds
        && milliseconds <= MacState::kMaxClockOffsetMilliseconds;
}

QString isoUtc(const QDateTime& time)
{
    // Converts to UTC before formatting, so the text carries the Z suffix of ISO 8601.
    return time.toUTC().toString(Qt::ISODate);
}

// Builds one byProcess assertion entry; `type` fills both AssertType and AssertionTrueType.
QJsonObject process(int pid, const QString& name, int id, const QString& type, const QString& assertName,
                    const QDateTime& started)
{
    return QJsonObject{{"AssertPID", pid},
                       {"Process Name", name},
                       {"AssertionId", id},
                       {"AssertType", type},
                       {"AssertionTrueType", type},
                       {"AssertName", assertName},
                       {"AssertStartWhen", isoUtc(started)}};
}

// One power-source entry on AC power; Is Charging is true exactly while percent is below 100.
QJsonObject powerSource(int percent)
{
    return QJsonObject{{"Name", "InternalBattery-0"},
                       {"Type", "InternalBattery"},
                       {"Transport Type", "Internal"},
                       {"Is Present", true},
                       {"Current Capacity", percent},
                       {"Max Capacity", 100},
                       {"Power Source State", "AC Power"},
                       {"Is Charging", percent < 100},
                       {"Optimized Battery Charging Engaged", 0}};
}

QJsonObject smartBattery(int percent)
{
    const int rawMax = 4382;
    return QJsonObject{{"CurrentCapacity", percent},
                       {"AppleRawCurrentCapacity", int(std::lround(rawMax * percent / 100.0))},
                       {"MaxCapacity", 100},
                       {"AppleRawMaxCapacity", rawMax},
                       {"DesignCapacity", 4563},
                       {"BatteryInvalidWakeSeconds", 30},
                       {"CycleCount", 112}};
}

// Walks the path from `index` down through nested objects. It returns Undefined when a key is
// missing or a value along the way is not an object, and otherwise returns the last value as it
// stands.
QJsonValue valueAt(const QJsonObject& object, const QStringList& path, qsizetype index)
{
    const QJsonValue step = object.value(path.at(index));
    if (index + 1 == path.size() || step.isUndefined())
        return step;
    if (!step.isObject())
        return QJsonValue(QJsonValue::Undefined);
    return valueAt(step.toObject(), path, index + 1);
}

// Each level is copied out, changed and inserted back, one level per call. A missing or non-object
// value along the path becomes an empty object, which replaces a non-object value. An Undefined
// `value` removes the last key, and removing through a missing path still creates the empty
// objects along it.
void setAt(QJsonObject& object, const QStringList& path, qsizetype index, const QJsonValue& value)
{
    if (index + 1 == path.size()) {
        if (value.isUndefined())
            object.remove(path.at(index));
        else
            object.insert(path.at(index), value);
        return;
    }
    QJsonObject child = object.value(path.at(index)).toObject();
    setAt(child, path, index + 1, value);
    object.insert(path.at(index), child);
}

QString statePath(const QString& root)
{
    return root + QLatin1Char('/') + QLatin1String(simfiles::kState);
}

}

// The starting Mac: a battery at 87 percent on AC power, two process assertions and one kernel
// assertion, three running applications, and the default power preferences including a battery
// profile. The assertion start times are set relative to nowUtc.
MacState MacState::defaultProfile(const QDateTime& nowUtc)
{
    const int percent = 87;
    QJsonObject document{
        {"formatVersion", kFormatVersion},
        {"system",
         QJsonObject{{"productVersion", "14.5"},
                     {"buildVersion", "23F79"},
                     {"architecture", "arm64"},
                     {"model", "Mac14,2"},
                     {"computerName", "Simulated MacBook Air"},
                     {"rosettaTranslated", false}}},
        {"clock", QJsonObject{{"offsetMilliseconds", 0}}},
        {"registry",
         QJsonObject{
             {"IOPMrootDomain",
              QJsonObject{{"Last Sleep Reason", "Idle Sleep"},
                          {"Wake Reason", ""},
                          {"Wake Type", ""},
                          {"IOPMUserTriggeredFullWake", true},
                          {"AppleClamshellState", false}}},
             {"AppleSmartBattery", smartBattery(percent)},
             {"IOPlatformExpertDevice", QJsonObject{{"IOPlatformSerialNumber", "C02SIMULATED"}}}}},
        {"powerSources", QJsonArray{powerSource(percent)}},
        {"pmPreferences", defaultPmPreferences(true)},
        {"scheduledPowerEvents", QJsonArray{}},
        {"repeatingPowerEvents", QJsonObject{}},
        {"powerServer", QJsonObject{{"reachable", true}, {"backgroundTaskWakeInterval", 0}}},
        {"assertions",
         QJsonObject{
             {"byProcess",
              QJsonArray{
                  [&] {
                      QJsonObject audio = process(405, "coreaudiod", 171, "PreventUserIdleSystemSleep",
                                                  "com.apple.audio.AppleUSBAudioEngine:0x100000433.context."
                                                  "preventuseridlesleep",
                                                  nowUtc.addSecs(-191));
                      // 600 is Safari's pid in runningApplications below.
                      audio.insert("AssertionOnBehalfOfPID", 600);
                      return audio;
                  }(),
                  process(158, "WindowServer", 1042, "UserIsActive", "com.apple.iohideventsystem.queue.tickle",
                          nowUtc.addSecs(-5))}},
             {"kernel", QJsonArray{QJsonObject{{"id", 500},
                                               {"level", 255},
                                               {"mask", 4},
                                               {"kind", "USB"},
                                               {"description", "com.apple.usb.externaldevice.14200000"},
                                               {"owner", "AppleUSB20XHCIPort"}}}}}},
        {"runningApplications",
         QJsonArray{QJsonObject{{"pid", 410}, {"localizedName", "Finder"}, {"bundleIdentifier", "com.apple.finder"}},
                    QJsonObject{{"pid", 600}, {"localizedName", "Safari"}, {"bundleIdentifier", "com.apple.Safari"}},
                    QJsonObject{{"pid", 612}, {"localizedName", "Music"}, {"bundleIdentifier", "com.apple.Music"}}}},
        {"bluetooth", QJsonObject{{"available", true}, {"powered", true}, {"discoverable", false}}},
        {"wifi", QJsonObject{{"interface", "en0"}, {"powered", true}}},
        {"music", QJsonObject{{"running", true}, {"playerState", "paused"}}},
        {"preferences",
         QJsonObject{{"locationServicesEnabled", true},
                     {"com.apple.Siri", QJsonObject{{"VoiceTriggerUserEnabled", false}}},
                     {"com.apple.ncprefs", QJsonObject{{"dnd_prefs", QString::fromLatin1(kDndPrefs)}}}}},
        {"log", QJsonObject{{"accessDenied", false}}}};
    return MacState(document);
}

QJsonObject MacState::defaultPmPreferences(bool withBattery)
{
    // The two profiles share every key and differ only in display sleep, Wake On LAN and
    // background tasks: 10, 1, 1 on AC and 2, 0, 0 on battery.
    const auto profile = [](int displaySleep, int wakeOnLan, int backgroundTasks) {
        return QJsonObject{{"System Sleep Timer", 1},
                           {"Display Sleep Timer", displaySleep},
                           {"Disk Sleep Timer", 10},
                           {"Wake On LAN", wakeOnLan},
                           {"DarkWakeBackgroundTasks", backgroundTasks},
                           {"TCPKeepAlivePref", 1},
                           {"PrioritizeNetworkReachabilityOverSleep", 0},
                           {"TTYSPreventSleep", 1},
                           {"ProximityDarkWake", 0},
                           {"Wake On AC Change", 0},
                           {"Hibernate Mode", 3},
                           {"Standby Enabled", 1},
                           {"LowPowerMode", 0},
                           {"Sleep On Power Button", 1}};
    };
    QJsonObject preferences{{"AC Power", profile(10, 1, 1)}};
    // Without a battery only the AC Power profile exists, which matches removeBattery dropping
    // Battery Power.
    if (withBattery)
        preferences.insert("Battery Power", profile(2, 0, 0));
    return preferences;
}

// Checks in this order: JSON syntax, a top-level object, formatVersion equal to kFormatVersion,
// the required sections as objects, then the clock offset if present. The first failure sets the
// message and returns nullopt.
std::optional<MacState> MacState::fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("state.json is not valid JSON (%1 at byte %2)")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return std::nullopt;
    }
    if (!parsed.isObject()) {
        *error = QStringLiteral("state.json does not hold a JSON object");
        return std::nullopt;
    }
    const QJsonObject document = parsed.object();
    const QJsonValue version = document.value("formatVersion");
    // A missing or non-integer version reads as -1 and is reported; the message shows "(none)"
    // when the version is missing.
    if (version.toInt(-1) != kFormatVersion) {
        *error = QStringLiteral("state.json has format version %1; this simulated Mac reads version %2")
                     .arg(version.isUndefined() ? QStringLiteral("(none)") : version.toVariant().toString())
                     .arg(kFormatVersion);
        return std::nullopt;
    }
    for (const QString& section : kRequiredSections) {
        if (!document.value(section).isObject()) {
            *error = QStringLiteral("state.json lacks the \"%1\" section").arg(section);
            return std::nullopt;
        }
    }
    const QJsonValue offset = document.value("clock").toObject().value("offsetMilliseconds");
    // A missing offset is allowed; clockOffsetMilliseconds then reads it as 0.
    if (!offset.isUndefined() && !clockOffsetInRange(offset)) {
        *error = QStringLiteral("state.json's clock offset is not a whole number of milliseconds within 100 years");
        return std::nullopt;
    }
    return MacState(document);
}

QByteArray MacState::toJson() const
{
    return QJsonDocument(document_).toJson(QJsonDocument::Indented);
}

// A missing file is not an error: the default profile at the real current time is saved first and
// then returned. If that save fails, the result is nullopt.
std::optional<MacState> MacState::loadOrCreate(const QString& root, QString* error)
{
    QFile file(statePath(root));
    if (!file.exists()) {
        MacState state = defaultProfile(QDateTime::currentDateTimeUtc());
        if (!state.save(root, error))
            return std::nullopt;
        return state;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    QString message;
    std::optional<MacState> state = fromJson(file.readAll(), &message);
    // fromJson's messages name only the bare state file, so the name is replaced with the full
    // path here.
    if (!state)
        *error = message.replace(QLatin1String(simfiles::kState), file.fileName());
    return state;
}

bool MacState::save(const QString& root, QString* error) const
{
    if (!QDir().mkpath(root)) {
        *error = QStringLiteral("cannot create the folder %1").arg(root);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous state in place.
    QSaveFile file(statePath(root));
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson()) < 0 || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool MacState::update(const QString& root, const std::function<bool(MacState&, QString*)>& change,
                      QString* error)
{
    if (!QDir().mkpath(root)) {
        *error = QStringLiteral("cannot create the folder %1").arg(root);
        return false;
    }
    // The lock file keeps updates from different processes from overlapping. tryLock waits up to
    // ten seconds, and the lock is released when `lock` goes out of scope, after the save.
    QLockFile lock(root + QLatin1Char('/') + QLatin1String(simfiles::kStateLock));
    if (!lock.tryLock(10000)) {
        *error = QStringLiteral("the simulated Mac at %1 stays locked by another process").arg(root);
        return false;
    }
    std::optional<MacState> state = loadOrCreate(root, error);
    // `change` may fail with its own message; in that case nothing is saved.
    if (!state || !change(*state, error))
        return false;
    return state->save(root, error);
}

QJsonValue MacState::value(const QStringList& path) const
{
    if (path.isEmpty())
        return document_;
    return valueAt(document_, path, 0);
}

void MacState::setValue(const QStringList& path, const QJsonValue& value)
{
    // An empty path is ignored, so setValue and remove cannot replace or remove the whole
    // document.
    if (!path.isEmpty())
        setAt(document_, path, 0, value);
}

void MacState::remove(const QStringList& path)
{
    // Undefined is the value that setAt treats as removal.
    setValue(path, QJsonValue(QJsonValue::Undefined));
}

qint64 MacState::clockOffsetMilliseconds() const
{
    // A stored value beyond the limit reads as the limit, and a missing or non-integer value reads
    // as 0.
    return std::clamp(value({"clock", "offsetMilliseconds"}).toInteger(), -kMaxClockOffsetMilliseconds,
                      kMaxClockOffsetMilliseconds);
}

// Rejects a step that is itself beyond the limit, then a resulting offset beyond it in either
// direction. For example, with the offset already at the limit, a step of +1 fails while -1
// passes.
bool MacState::canAdvanceClock(qint64 milliseconds, QString* error) const
{
    // Both terms lie within the range, so their sum cannot overflow.
    if (milliseconds < -kMaxClockOffsetMilliseconds || milliseconds > kMaxClockOffsetMilliseconds
        || std::abs(clockOffsetMilliseconds() + milliseconds) > kMaxClockOffsetMilliseconds) {
        *error = QStringLiteral("the Mac's clock would be more than 100 years off the real one");
        return false;
    }
    return true;
}

bool MacState::advanceClock(qint64 milliseconds, QString* error)
{
    if (!canAdvanceClock(milliseconds, error))
        return false;
    setClockOffsetMilliseconds(clockOffsetMilliseconds() + milliseconds);
    return true;
}

void MacState::setClockOffsetMilliseconds(qint64 offset)
{
    setValue({"clock", "offsetMilliseconds"}, offset);
}

QDateTime MacState::now() const
{
    // The real current time plus the offset, so the simulated clock keeps moving along with the
    // real one.
    return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + clockOffsetMilliseconds());
}

QString MacState::powerSourceState() const
{
    const QJsonArray sources = value({"powerSources"}).toArray();
    // "AC Power" is returned when there is no power source or when the first source has no state.
    if (sources.isEmpty())
        return QStringLiteral("AC Power");
    const QString state = sources.first().toObject().value("Power Source State").toString();
    return state.isEmpty() ? QStringLiteral("AC Power") : state;
}

void MacState::setPowerSourceState(const QString& state)
{
    QJsonArray sources = value({"powerSources"}).toArray();
    if (sources.isEmpty())
        return;
    // Only the first source changes, and Is Charging is recomputed: true only on AC Power below
    // 100 percent. A missing Current Capacity reads as 0, so that source counts as charging.
    QJsonObject first = sources.first().toObject();
    first.insert("Power Source State", state);
    first.insert("Is Charging", state == QLatin1String("AC Power") && first.value("Current Capacity").toInt() < 100);
    sources.replace(0, first);
    setValue({"powerSources"}, sources);
}

bool MacState::hasBattery() const
{
    return value({"registry", "AppleSmartBattery"}).isObject();
}

std::optional<int> MacState::batteryPercent() const
{
    const QJsonArray sources = value({"powerSources"}).toArray();
    if (sources.isEmpty())
        return std::nullopt;
    const QJsonValue capacity = sources.first().toObject().value("Current Capacity");
    // Current Capacity may be stored as an array, and then its first element counts; any other
    // value that is not a number gives nullopt.
    if (capacity.isArray())
        return capacity.toArray().first().toInt();
    if (!capacity.isDouble())
        return std::nullopt;
    return capacity.toInt();
}

void MacState::setBatteryPercent(int percent)
{
    QJsonArray sources = value({"powerSources"}).toArray();
    // Updates both places the percent lives, the first power source and the smart-battery registry
    // entry, each only when present. The raw current capacity is rescaled only when a numeric raw
    // maximum exists.
    if (!sources.isEmpty()) {
        QJsonObject first = sources.first().toObject();
        first.insert("Current Capacity", percent);
        first.insert("Is Charging",
                     first.value("Power Source State").toString() == QLatin1String("AC Power") && percent < 100);
        sources.replace(0, first);
        setValue({"powerSources"}, sources);
    }
    if (hasBattery()) {
        const QJsonValue rawMax = value({"registry", "AppleSmartBattery", "AppleRawMaxCapacity"});
        setValue({"registry", "AppleSmartBattery", "CurrentCapacity"}, percent);
        if (rawMax.isDouble())
            setValue({"registry", "AppleSmartBattery", "AppleRawCurrentCapacity"},
                     int(std::lround(rawMax.toDouble() * percent / 100.0)));
    }
}

void MacState::removeBattery()
{
    // Drops all three battery entries so that hasBattery, batteryPercent and the power preferences
    // agree that there is no battery.
    remove({"registry", "AppleSmartBattery"});
    setValue({"powerSources"}, QJsonArray{});
    remove({"pmPreferences", "Battery Power"});
}

}
