/*
 * Keeps one domain's settings as a map in memory and mirrors it to a property-list file. Loading
 * picks the binary or XML parser and turns the node tree into variants. Setters first bring a
 * value to the form it is kept in, then store it, and every change rewrites the whole map as XML
 * through a save file. A file that cannot be read is renamed to a .corrupt name before the next
 * write or removal. synchronize retries a failed write and reloads when the file's existence, size
 * or time has changed since the last load or write.
 */
#include "fw/UserDefaults.h"

#include "fw/PropertyListNodes.h"
#include "fw/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace fw {

namespace {

Q_LOGGING_CATEGORY(lcDefaults, "nocturo.fw.userdefaults")

// Property-list dates count seconds from 2001-01-01 00:00 GMT in 32 bits.
const QDateTime& plistEpoch()
{
    static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return epoch;
}

std::optional<QVariant> fromPlist(plist_t node, QString* problem)
{
    // Recursive. A failing member of an array or dictionary makes the whole conversion fail, and
    // only the default branch fills in problem, so problem must point somewhere whenever such a
    // kind can occur.
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        // The library keeps every integer in 64 bits; negative ones in two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Casting back to signed restores negatives: a stored -1 arrives as all ones and reads
        // back as -1, mirroring the cast in toPlist.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        // The pointer form: the copying one stops the process on a text holding U+0000.
        uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        // The length is used only with a pointer, so a missing pointer yields an empty text.
        return QVariant(QString::fromUtf8(value, value ? qsizetype(length) : 0));
    }
    case PLIST_DATA: {
        char* value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        // The library's buffer is copied and then freed here; a null buffer gives an empty array.
        QByteArray bytes(value ? value : "", static_cast<qsizetype>(length));
        std::free(value);
        return QVariant(bytes);
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // Whole seconds, the earlier one for a fraction: all that the XML file keeps. The
        // library gives its earliest second for anything before it.
        const qint64 micro = qint64(seconds) * 1000000 + microseconds;
        // Floor division for negatives: -1500000 microseconds gives (1500000 + 999999) / 1000000 =
        // 2, so -2 seconds; +1500000 gives 1.
        const qint64 whole = micro >= 0 ? micro / 1000000 : -((-micro + 999999) / 1000000);
        // The floor can fall one second below the 32-bit range (seconds at its minimum with
        // negative microseconds); the max keeps it at the earliest second.
        return QVariant(plistEpoch().addSecs(std::max<qint64>(whole, std::numeric_limits<int32_t>::min())));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i) {
            std::optional<QVariant> item = fromPlist(plist_array_get_item(node, i), problem);
            if (!item)
                return std::nullopt;
            list.append(*item);
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        // A false return from the callback is taken to stop the walk, and a false result is then
        // treated as failure of the whole dictionary.
        const bool complete = fw::forEachPlistEntry(node, [&](const QString& key, plist_t value) {
            std::optional<QVariant> item = fromPlist(value, problem);
            if (!item)
                return false;
            map.insert(key, *item);
            return true;
        });
        if (!complete)
            return std::nullopt;
        return QVariant(map);
    }
    default:
        *problem = QStringLiteral("it holds a value of a kind that user defaults cannot hold");
        return std::nullopt;
    }
}

plist_t toPlist(const QVariant& value)
{
    // Handles the kinds normalized produces. Integers go in as unsigned 64-bit bit patterns and
    // reals as reals. Arrays and dictionaries receive the child nodes built by the recursive
    // calls.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::LongLong:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 msecs = plistEpoch().msecsTo(value.toDateTime());
        // Floor to whole seconds, keeping a non-negative remainder: -1500 ms gives -2 seconds and
        // (-1500 + 2000) * 1000 = 500000 microseconds.
        const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
        const qint64 micro = (msecs - seconds * 1000) * 1000;
        return plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>(micro));
    }
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : value.toList())
            plist_array_append_item(array, toPlist(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), toPlist(it.value()));
        return dict;
    }
    default:
        // normalized() lets nothing else in.
        return plist_new_string("");
    }
}

// The value in the form it is kept and read back in, or nothing when it is no
// property-list value.
std::optional<QVariant> normalized(const QVariant& value)
{
    // Folds every narrower integer into qint64, float into double, null texts and byte arrays into
    // empty ones, string lists into variant lists and hashes into maps. One unconvertible member
    // anywhere rejects the whole value.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
        return QVariant(value.toLongLong());
    case QMetaType::ULongLong:
        // Only unsigned values that fit in qint64 are accepted; 2^63 is refused rather than
        // wrapped.
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        // A null and an empty text are kept alike.
        return QVariant(value.toString().isNull() ? QString("") : value.toString());
    case QMetaType::QByteArray:
        return QVariant(value.toByteArray().isNull() ? QByteArray("") : value.toByteArray());
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return std::nullopt;
        const qint64 msecs = plistEpoch().msecsTo(date);
        // The same floor as in toPlist. The range check follows because the file keeps 32-bit
        // seconds, roughly 68 years either side of the epoch.
        const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
        if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        // Kept as the file keeps it, so the value read back equals the one set.
        return QVariant(plistEpoch().addSecs(seconds));
    }
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& text : value.toStringList())
            list.append(QVariant(text.isNull() ? QString("") : text));
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            std::optional<QVariant> member = normalized(item);
            if (!member)
                return std::nullopt;
            list.append(*member);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap map;
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap source = value.toMap();
            for (auto it = source.cbegin(); it != source.cend(); ++it) {
                std::optional<QVariant> member = normalized(it.value());
                if (!member)
                    return std::nullopt;
                map.insert(it.key(), *member);
            }
        } else {
            const QVariantHash source = value.toHash();
            for (auto it = source.cbegin(); it != source.cend(); ++it) {
                std::optional<QVariant> member = normalized(it.value());
                if (!member)
                    return std::nullopt;
                map.insert(it.key(), *member);
            }
        }
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

// Skips leading spaces, one sign and leading zeros, then looks at one character: "  -007" and
// "yes" are true, while "000", "0.5" and "" are false.
bool textBool(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < n && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= n)
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t') ||
           (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

}

// Where and what -----------------------------------------------------------------

QString UserDefaults::folder()
{
    // Each application gets its own folder under the generic configuration location.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           applicationDomain();
}

QString UserDefaults::fileForDomain(const QString& domain)
{
    // Rejects names that are empty, that point at the folder itself or its parent, that hold a
    // separator or a NUL, so a domain always names a file directly inside folder().
    if (domain.isEmpty() || domain == QLatin1String(".") || domain == QLatin1String("..") ||
        domain.contains(QLatin1Char('/')) || domain.contains(QChar(0)))
        throw std::invalid_argument("UserDefaults: a domain is a plain name: " + domain.toStdString());
    return folder() + QLatin1Char('/') + domain + QLatin1String(".plist");
}

// An invalid domain throws from fileForDomain before anything is read.
UserDefaults::UserDefaults(const QString& domain)
    : UserDefaults(domain, fileForDomain(domain), Access::ReadWrite)
{
}

UserDefaults::UserDefaults(const QString& domain, const QString& filePath, Access access)
    : domain_(domain), path_(filePath), readOnly_(access == Access::ReadOnly)
{
    // With false, a first read that fails leaves no values at all.
    load(false);
}

UserDefaults& UserDefaults::standardUserDefaults()
{
    // Built on the first call and shared by every later call.
    static UserDefaults defaults;
    return defaults;
}

// Reading ------------------------------------------------------------------------

UserDefaults::Stamp UserDefaults::currentStamp() const
{
    // Existence, size and modification time; a difference from the kept stamp is what makes
    // synchronize reload.
    const QFileInfo info(path_);
    Stamp stamp;
    stamp.exists = info.exists();
    if (stamp.exists) {
        stamp.size = info.size();
        stamp.modified = info.lastModified();
    }
    return stamp;
}

void UserDefaults::load(bool keepValuesOnFailure)
{
    // Taken before reading, so a change to the file after this point shows up as a different stamp
    // at the next synchronize.
    stamp_ = currentStamp();
    // On failure, a reload from synchronize keeps the last good values, while the first load
    // clears them. Either way the file is marked to be moved aside before anything overwrites it.
    const auto fail = [&](const QString& why) {
        qCWarning(lcDefaults).noquote() << "UserDefaults: the defaults file" << path_ << "cannot be read:" << why
                                        << (readOnly_ ? QStringLiteral("; its values are ignored.")
                                                      : QStringLiteral("; its values are ignored, and the file will be "
                                                                       "kept as a .corrupt copy before the next write."));
        if (!keepValuesOnFailure)
            values_.clear();
        keepBeforeWrite_ = true;
    };

    // No file: nothing to keep aside.
    if (!stamp_.exists) {
        values_.clear();
        keepBeforeWrite_ = false;
        return;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (data.isEmpty()) {
        // An empty file holds nothing that could be lost.
        values_.clear();
        keepBeforeWrite_ = false;
        return;
    }
    // The parsers take a 32-bit length.
    if (data.size() > std::numeric_limits<int32_t>::max())
        return fail(QStringLiteral("it is too large"));

    // The bytes are checked before any parsing, and the problem found is named in the warning.
    if (const PlistBytesProblem problem = checkPlistBytes(data); problem != PlistBytesProblem::None)
        return fail(QStringLiteral("it ") + QLatin1String(describePlistBytesProblem(problem)));

    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(data.size());
    // The parser is chosen by plist_is_binary.
    if (plist_is_binary(data.constData(), length))
        plist_from_bin(data.constData(), length, &root);
    else
        plist_from_xml(data.constData(), length, &root);
    // holder takes the parsed tree for the rest of the function, covering every early return
    // below.
    const PlistPtr holder(root);
    if (!root)
        return fail(QStringLiteral("it is not a property list"));
    // The root has to be a dictionary because values_ is a map.
    if (plist_get_node_type(root) != PLIST_DICT)
        return fail(QStringLiteral("its property list is not a dictionary"));
    QString problem;
    std::optional<QVariant> map = fromPlist(root, &problem);
    if (!map)
        return fail(problem);
    // Only a complete read clears the mark to keep the file aside.
    values_ = map->toMap();
    keepBeforeWrite_ = false;
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    return values_.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    // A missing key gives an invalid variant and so false; numbers are true when non-zero and
    // texts go through textBool.
    const QVariant value = values_.value(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString:
        return textBool(value.toString());
    default:
        return false;
    }
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = values_.value(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return fw::realToInteger(value.toDouble());
    case QMetaType::QString:
        return fw::leadingInteger(value.toString());
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = values_.value(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::LongLong:
        return static_cast<double>(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return fw::leadingReal(value.toString());
    default:
        return 0;
    }
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = values_.value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        // true and false read as "1" and "0", and reals with 16 significant digits. Data, dates
        // and collections give a null text.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 16);
    default:
        return QString();
    }
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = values_.value(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = values_.value(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = values_.value(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// Changing -----------------------------------------------------------------------

bool UserDefaults::setBool(bool value, const QString& key)
{
    return store(key, QVariant(value));
}

bool UserDefaults::setInteger(qint64 value, const QString& key)
{
    return store(key, QVariant(value));
}

bool UserDefaults::setDouble(double value, const QString& key)
{
    return store(key, QVariant(value));
}

bool UserDefaults::setString(const QString& value, const QString& key)
{
    // A null text is stored as an empty one.
    return store(key, QVariant(value.isNull() ? QString("") : value));
}

bool UserDefaults::setObject(const QVariant& value, const QString& key)
{
    // An invalid variant means removal.
    if (!value.isValid())
        return removeObjectForKey(key);
    const std::optional<QVariant> kept = normalized(value);
    if (!kept) {
        qCWarning(lcDefaults).noquote() << "UserDefaults: the value for" << key << "in" << domain_
                                        << "is not a property-list value and was not stored:" << value;
        return false;
    }
    return store(key, *kept);
}

bool UserDefaults::removeObjectForKey(const QString& key)
{
    return store(key, QVariant());
}

bool UserDefaults::store(const QString& key, const QVariant& value)
{
    if (readOnly_) {
        qCWarning(lcDefaults).noquote() << "UserDefaults: the domain" << domain_ << "is read-only; the change of"
                                        << key << "was refused.";
        return false;
    }
    // Both the value and its kind are compared, so a value equal to the kept one but of another
    // kind is still stored.
    const bool present = values_.contains(key);
    if (!value.isValid()) {
        // Nothing changes, yet the result still reports false while an earlier write has not
        // succeeded.
        if (!present)
            return !writePending_;
        values_.remove(key);
    } else {
        if (present && values_.value(key) == value && values_.value(key).typeId() == value.typeId())
            return !writePending_;
        values_.insert(key, value);
    }
    return write();
}

bool UserDefaults::write()
{
    // Set before any step that can fail, so every failure below leaves the write pending for
    // synchronize to retry.
    writePending_ = true;
    // The unreadable file must be renamed first; if that fails, nothing is written over it.
    if (keepBeforeWrite_ && !keepUnreadableFile())
        return false;

    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        qCWarning(lcDefaults).noquote() << "UserDefaults: cannot make the folder of" << path_;
        return false;
    }
    // The whole map is written every time, always as XML, whatever format was read.
    plist_t root = toPlist(QVariant(values_));
    const PlistPtr holder(root);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    const QByteArray bytes(xml ? xml : "", static_cast<qsizetype>(length));
    plist_to_xml_free(xml);

    // The save file writes elsewhere and replaces the file only on commit, so a failed write
    // leaves the old file in place.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcDefaults).noquote() << "UserDefaults: cannot write" << path_ << ":" << file.errorString();
        return false;
    }
    // Refreshing the stamp stops synchronize from reloading the file just written.
    stamp_ = currentStamp();
    writePending_ = false;
    return true;
}

bool UserDefaults::keepUnreadableFile()
{
    if (!QFileInfo::exists(path_)) {
        keepBeforeWrite_ = false;
        return true;
    }
    // The first free name among .corrupt, .corrupt-2, .corrupt-3 and so on.
    QString target = path_ + QLatin1String(".corrupt");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path_ + QLatin1String(".corrupt-") + QString::number(n);
    if (!QFile::rename(path_, target)) {
        qCWarning(lcDefaults).noquote() << "UserDefaults: cannot keep the unreadable file" << path_ << "as" << target
                                        << "; it is left as it is and the change is not written.";
        return false;
    }
    qCWarning(lcDefaults).noquote() << "UserDefaults: the unreadable file" << path_ << "was kept as" << target;
    keepBeforeWrite_ = false;
    return true;
}

bool UserDefaults::removePersistentDomain()
{
    if (readOnly_) {
        qCWarning(lcDefaults).noquote() << "UserDefaults: the domain" << domain_ << "is read-only and was not removed.";
        return false;
    }
    // With the map empty there is nothing left to write, so the pending flag is dropped.
    values_.clear();
    writePending_ = false;
    if (keepBeforeWrite_ && !keepUnreadableFile())
        return false;
    if (QFileInfo::exists(path_) && !QFile::remove(path_)) {
        qCWarning(lcDefaults).noquote() << "UserDefaults: cannot remove" << path_;
        return false;
    }
    // The stamp now records that the file is absent.
    stamp_ = currentStamp();
    return true;
}

bool UserDefaults::synchronize()
{
    // The retry comes first, so local changes win over the file. A reload follows only once
    // nothing is pending, and it keeps the current values if the file cannot be read. The result
    // is whether everything has been written.
    if (writePending_ && !readOnly_)
        write();
    if (!writePending_ && currentStamp() != stamp_)
        load(true);
    return !writePending_;
}

}
