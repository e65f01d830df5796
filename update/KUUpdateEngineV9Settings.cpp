/*
 * Reads and writes the updater's settings as a single dictionary in the user defaults. Each getter
 * reads the whole dictionary again and accepts a value only of the expected kind, falling back to
 * a default otherwise. Each setter copies the dictionary, changes one key through storeKey and
 * writes it back through setPreferences. The file also supplies the build date, a per-user cache
 * folder kept in a static after its first success, log lines, localized captions, and the
 * launch-schedule decision computed from the frequency and the last check date.
 */
#include "update/KUUpdateEngineV9Settings.h"

#include "bridge/Foundation.h"
#include "bridge/HostValue.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsSystem.h"
#include "bridge/nsUserDefaults.h"
#include "bridge/nsVariant.h"
#include "fw/Text.h"
#include "fw/UserDefaults.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVInfo.h"
#include "kit/KIVLocalizedText.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPreferencesKey = QStringLiteral("KUUpdateEngineV9");

fw::UserDefaults& updaterDefaults()
{
    // The bridge's standard defaults are used when they have been set up; otherwise fw's own
    // standard defaults are used.
    if (Foundation::NSUserDefaults_standard)
        return Foundation::NSUserDefaults_standard->store();
    return fw::UserDefaults::standardUserDefaults();
}

bool isNativeText(const QVariant& value)
{
    // Only a QString counts, so a number or byte array stored under a text key reads as absent.
    return value.typeId() == QMetaType::QString;
}

// The check runs one way over a's keys. A key missing from b yields an invalid QVariant whose type
// differs, giving false. Nested maps are compared recursively.
bool sameKinds(const QVariantMap& a, const QVariantMap& b)
{
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const QVariant other = b.value(it.key());
        if (other.typeId() != it.value().typeId())
            return false;
        if (other.typeId() == QMetaType::QVariantMap && !sameKinds(it.value().toMap(), other.toMap()))
            return false;
    }
    return true;
}

void storeKey(const QString& key, const QVariant& value)
{
    QVariantMap dictionary = KUUpdateEngineV9Settings::preferences();
    // An invalid QVariant removes the key instead of storing an empty value.
    if (value.isValid())
        dictionary.insert(key, value);
    else
        dictionary.remove(key);
    KUUpdateEngineV9Settings::setPreferences(dictionary);
}

std::optional<QFileInfo>& heldCacheFolder()
{
    // Shared by cacheFolder and resetCacheFolderForTesting; only the reset clears it.
    static std::optional<QFileInfo> folder;
    return folder;
}

// The folder exists as a real directory of this user that nobody else may write into.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a directory fails the S_ISDIR test.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // Example: a folder of this user with mode 0755 passes, and one with 0775 fails because the
    // group may write into it.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}

QVariantMap KUUpdateEngineV9Settings::preferences()
{
    return updaterDefaults().dictionaryForKey(kPreferencesKey);
}

void KUUpdateEngineV9Settings::setPreferences(const QVariantMap& dictionary)
{
    fw::UserDefaults& defaults = updaterDefaults();
    // The defaults take a dictionary whose values compare equal to the stored ones as
    // unchanged, also when a value changes its kind (the text "2" to the number 2).
    const QVariantMap stored = defaults.dictionaryForKey(kPreferencesKey);
    // Only when the dictionaries are equal in value but differ in kind is the key removed first,
    // so the following setObject is seen as a change.
    if (stored == dictionary && !sameKinds(stored, dictionary))
        defaults.removeObjectForKey(kPreferencesKey);
    defaults.setObject(dictionary, kPreferencesKey);
}

std::int64_t KUUpdateEngineV9Settings::frequency()
{
    const QVariant value = preferences().value(QStringLiteral("frequency"));
    // A missing or non-number value reads as weekly, code 0.
    return ns::isNumberVariant(value) ? value.toLongLong() : std::int64_t{weekly};
}

void KUUpdateEngineV9Settings::setFrequency(std::int64_t code)
{
    storeKey(QStringLiteral("frequency"), QVariant::fromValue<qint64>(code));
}

bool KUUpdateEngineV9Settings::showPrereleases()
{
    const QVariant value = preferences().value(QStringLiteral("showPreleases"));
    // Any non-zero number counts as true; the text "1" reads as false because only numbers count.
    return ns::isNumberVariant(value) && value.toDouble() != 0;
}

void KUUpdateEngineV9Settings::setShowPrereleases(bool value)
{
    storeKey(QStringLiteral("showPreleases"), value);
}

std::optional<fw::Date> KUUpdateEngineV9Settings::lastUpdateCheck()
{
    const QVariant value = preferences().value(QStringLiteral("lastUpdateCheck"));
    // The value must be text in SQL date-time form.
    if (!isNativeText(value))
        return std::nullopt;
    fw::Date date;
    try {
        date.setSQLDateTime(value.toString());
    } catch (const fw::UnsupportedFormatException&) {
        // Never stored by the engine: read as no check, so the schedule checks again.
        return std::nullopt;
    }
    return date;
}

void KUUpdateEngineV9Settings::setLastUpdateCheck(const fw::Date& date)
{
    storeKey(QStringLiteral("lastUpdateCheck"), date.SQLDateTime());
}

QString KUUpdateEngineV9Settings::ignoreUpdateID()
{
    const QVariant value = preferences().value(QStringLiteral("ignoreUpdateID"));
    return isNativeText(value) ? value.toString() : QString();
}

void KUUpdateEngineV9Settings::setIgnoreUpdateID(const QString& text)
{
    addToLog(QStringLiteral("KUUpdateEngineV9.ignoreUpdateID.Set ") + text);
    // Blank or whitespace-only text removes the key; anything else is stored untrimmed.
    storeKey(QStringLiteral("ignoreUpdateID"), text.trimmed().isEmpty() ? QVariant() : QVariant(text));
}

QString KUUpdateEngineV9Settings::storedUpdateAvailable()
{
    const QVariant value = preferences().value(QStringLiteral("updateAvailable"));
    return isNativeText(value) ? value.toString() : QString();
}

void KUUpdateEngineV9Settings::setUpdateAvailable(const QString& buildDate)
{
    addToLog(QStringLiteral("KUUpdateEngineV9.setUpdateAvailable ") + buildDate);
    const bool available = !buildDate.trimmed().isEmpty();
    storeKey(QStringLiteral("updateAvailable"), available ? QVariant(buildDate) : QVariant());
    // The cached flag and the notification are updated even when the value has not changed.
    mupdateAvailable = available;
    klNotificationCenter::send(QStringLiteral("KUUpdateEngineV9.updateAvailable"), mupdateAvailable, QVariant());
}

QString KUUpdateEngineV9Settings::lastDownloadedFile()
{
    const QVariant value = preferences().value(QStringLiteral("lastDownloadedFile"));
    return isNativeText(value) ? value.toString() : QString();
}

void KUUpdateEngineV9Settings::storeDownloadedFile(const std::optional<QFileInfo>& file)
{
    // The file is stored as a file URL string, and nullopt removes the key.
    storeKey(QStringLiteral("lastDownloadedFile"),
             file ? QVariant(QUrl::fromLocalFile(file->absoluteFilePath()).toString()) : QVariant());
}

fw::Date KUUpdateEngineV9Settings::buildDateAtGMT()
{
    const QString stored = ns::hostValue(ns::Bundle::mainBundle()->objectForInfoDictionaryKey(
                                             QStringLiteral("KLVBBuildDateGMT")))
                               .toString();
    fw::Date date;
    // The offset is set to zero before parsing, so the stored text is read as GMT.
    date.setGMTOffset(0);
    try {
        date.setSQLDateTime(stored);
        return date;
    } catch (const fw::UnsupportedFormatException&) {
    }
    // The fallback converts the executable's modification time to UTC and writes it in the same
    // SQL form before parsing it.
    const QDateTime modified = QFileInfo(kit::application().executablePath()).lastModified().toUTC();
    date.setSQLDateTime(modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return date;
}

std::optional<QFileInfo> KUUpdateEngineV9Settings::cacheFolder()
{
    std::optional<QFileInfo>& held = heldCacheFolder();
    if (held)
        return held;
    // Not the shared temporary folder, where another user could swap a verified archive,
    // nor the runtime folder, whose memory-backed file system may not hold an archive.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // A failure is not held, so the next call tries again.
    if (base.isEmpty())
        return std::nullopt;
    const QString path = QDir(base).filePath(KIV::infoBundleIdentifier(kit::application()) + QStringLiteral("-updates"));
    QDir().mkpath(base);
    if (!QFileInfo::exists(path))
        ::mkdir(QFile::encodeName(path).constData(), 0700);
    // A folder that already existed, whoever created it, must pass the same ownership and
    // permission test before it is held.
    if (!isPrivateFolder(path))
        return std::nullopt;
    held = QFileInfo(path);
    return held;
}

void KUUpdateEngineV9Settings::resetCacheFolderForTesting()
{
    heldCacheFolder().reset();
}

void KUUpdateEngineV9Settings::addToLog(const QString& message)
{
    static const QString prefix = QStringLiteral("KUUpdateEngineV9.");
    QString text = message;
    // Example: "KUUpdateEngineV9.ignoreUpdateID.Set x" is logged as "ignoreUpdateID.Set x", after
    // fw::Date().LongTime() and two spaces.
    if (fw::eq(text.left(prefix.size()), prefix))
        text.remove(0, prefix.size());
    updateLog.append(fw::Date().LongTime() + QStringLiteral("  ") + text);
}

QString KUUpdateEngineV9Settings::kCaptionUpdate(const QString& language)
{
    return KIV::localizedText("KUUpdateEngineV9.kCaptionUpdate", "Update", language);
}

QString KUUpdateEngineV9Settings::kCaptionCancel(const QString& language)
{
    return KIV::localizedText("KUUpdateEngineV9.kCaptionCancel", "Cancel", language);
}

QString KUUpdateEngineV9Settings::kCaptionCheckingForUpdates(const QString& language)
{
    return KIV::localizedText("KUUpdateEngineV9.kCaptionCheckingForUpdates", "Checking for updates...", language);
}

QString KUUpdateEngineV9Settings::kMenuCaptionCheckForUpdates(const QString& language)
{
    return KIV::localizedText("KUUpdateEngineV9.kMenuCaptionCheckForUpdates", "Check for Updates...", language);
}

LaunchScheduleDecision launchScheduleDecision(std::int64_t frequency, const std::optional<fw::Date>& lastCheck,
                                              const fw::Date& now)
{
    using S = KUUpdateEngineV9Settings;
    const QString head = QStringLiteral("KUUpdateEngineV9.checkAtLaunch ");
    // Never: no check. Every launch: a check, but lastUpdateCheck stays where it is. No stored
    // date: a check, and the date is written.
    if (frequency == S::never)
        return {false, false, head + QStringLiteral("check for update is set to \"Never\".")};
    if (frequency == S::everyLaunch)
        return {true, false, head + QStringLiteral("check for update is set to every launch.")};
    if (!lastCheck)
        return {true, true, head + QStringLiteral("no last check date found in the settings, run the check.")};
    // Whole days, truncated. Example: 30 hours is 108000 / 86400 = 1, which is enough for daily. A
    // last check dated in the future gives negative days, which block every scheduled frequency.
    const auto days = static_cast<std::int64_t>((now.TotalSeconds() - lastCheck->TotalSeconds()) / 86400);
    // An unknown frequency code keeps the minimum at 0, so a check always runs.
    std::int64_t minimum = 0;
    if (frequency == S::daily)
        minimum = 1;
    else if (frequency == S::weekly)
        minimum = 7;
    else if (frequency == S::monthly)
        minimum = 28;
    if (days < minimum) {
        const QString need = minimum == 1 ? QStringLiteral("one") : QString::number(minimum);
        return {false, false,
                head + QStringLiteral("it only been ") + QString::number(days) +
                    QStringLiteral(" days since the last update check, needs to be at least ") + need + QStringLiteral(".")};
    }
    // A scheduled check that runs logs nothing.
    return {true, true, {}};
}
