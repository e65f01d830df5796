/*
 * Turns a settings snapshot, given as plist XML or as a JSON object, into flat rows of key, value
 * and indentation level. Each top-level container gets a caption row, its contents and a blank
 * row. Top-level plain values are held back and listed under "Others" at the end. The product's
 * own group is shown as the lines of its decoded status number instead of its raw contents. A text
 * that cannot be read yields an error message and explanation with no rows, and an empty JSON text
 * yields nothing at all.
 */
#include "history/rows/settingsSnapshotListing.h"

#include "bridge/Foundation.h"
#include "bridge/nsCollections.h"
#include "fw/Date.h"
#include "fw/Format.h"
#include "kit/KIVValues.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace {

// The top-level group whose status number is expanded into lines, and the key under which that
// number is stored.
const QString kProductGroup = QStringLiteral("nocturo");
const QString kStatusKey = QStringLiteral("NCDozoveDararOdazuvazodStatus");

QString snapshotGroupCaption(const QString& key)
{
    static const std::pair<const char*, const char*> captions[] = {
        {"dnd_prefs", "Do Not Disturb"},
        {"nocturo", "Nocturo"},
        {"pmsettings", "Power Management"},
        {"DarkWakeServices", "Insomnia Settings"},
        {"IOPMScheduledPowerEvents", "Scheduled Power Events"},
    };
    // Keys without a caption are shown unchanged.
    for (const auto& [name, caption] : captions)
        if (key == QLatin1String(name))
            return QString::fromLatin1(caption);
    return key;
}

// The text of a nested plain value: reals with grouped digits and one to four decimals,
// anything else in its plain form.
QString snapshotPlainText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        // Reals get grouped digits and one to four decimals, so 1234.5 shows as "1,234.5" and 2 as
        // "2.0".
        return fw::Format(value.toDouble(), QStringLiteral("-###,###,###,###,###.0###"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Raw data appears as lowercase hexadecimal.
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        break;
    }
    // Only a value that actually holds an fw::Date is shown as an SQL date and time; anything else
    // falls back to its string form.
    if (value.canConvert<fw::Date>() && value.metaType() == QMetaType::fromType<fw::Date>())
        return value.value<fw::Date>().SQLDateTime();
    return value.toString();
}

class snapshotLister {
public:
    // Rows only grow. Each scalar's value is written into the last row, the key row its caller has
    // just added.
    QVector<settingsSnapshotRow> rows;

    void add(const QString& key, const QString& value, int level) { rows.push_back({key, value, level}); }

    void statusLines(uint64_t status)
    {
        // Lines may end in any mix of CRLF, LF or CR. Each line splits at ": " into key and value:
        // a line without it keeps an empty value, and for "A: b: c" the "c" is dropped. Status
        // lines share the caption's level 0.
        const QStringList lines =
            dozoveDararOdazuvazod::statusAsMessage(status).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        for (const QString& line : lines) {
            const QStringList parts = line.split(QStringLiteral(": "));
            add(parts.value(0), parts.value(1), 0);
        }
    }

    void plistValue(const ns::Object* value, int level)
    {
        // Containers indent their contents one level deeper. A scalar fills in the key row added
        // just before this call.
        if (const auto* dictionary = dynamic_cast<const ns::Dictionary*>(value))
            plistDictionary(*dictionary, level + 1);
        else if (const auto* array = dynamic_cast<const ns::Array*>(value))
            plistArray(*array, level + 1);
        else
            rows.back().value = snapshotPlainText(KIV::HostValue(value));
    }

    void plistDictionary(const ns::Dictionary& dictionary, int level)
    {
        for (const ns::Dictionary::Entry& entry : dictionary.entries()) {
            add(KIV::HostValue(entry.key.get()).toString(), {}, level);
            plistValue(entry.value.get(), level);
        }
    }

    void plistArray(const ns::Array& array, int level)
    {
        for (qsizetype i = 0; i < array.count(); ++i) {
            // Plist array items are numbered from 1 with grouping, such as "Item 1,234", while
            // JSON array items use bare indices from 0.
            add(QStringLiteral("Item ") + fw::Format(double(i + 1), QStringLiteral("###,###")), {}, level);
            plistValue(array.items()[i].get(), level);
        }
    }

    void jsonItem(const QJsonValue& item, int level)
    {
        auto entry = [&](const QString& key, const QJsonValue& value) {
            add(key, {}, level);
            if (value.isObject() || value.isArray())
                jsonItem(value, level + 1);
            else
                rows.back().value = KIV::stringValue(value.toVariant());
        };
        // Called only with objects or arrays, so anything that is not an object is read as an
        // array.
        if (item.isObject()) {
            const QJsonObject object = item.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                entry(it.key(), it.value());
        } else {
            const QJsonArray array = item.toArray();
            for (qsizetype i = 0; i < array.size(); ++i)
                entry(QString::number(i), array.at(i));
        }
    }
};

}

settingsSnapshotListing listSettingsSnapshot(const QString& text)
{
    settingsSnapshotListing listing;
    snapshotLister lister;
    std::vector<std::pair<QString, QVariant>> others;

    // Only text that starts exactly with "<?xml" is read as a plist. Leading whitespace sends it
    // down the JSON path.
    if (text.left(5) == QLatin1String("<?xml")) {
        ns::Ref<ns::Error> error;
        const ns::Ref<ns::Object> parsed = Foundation::NSDictionary_withString(text, false, 100, error);
        const auto* root = dynamic_cast<const ns::Dictionary*>(parsed.get());
        // A root that fails to parse or is not a dictionary stops the listing. The parser's
        // description explains it when there is one.
        if (!root) {
            listing.errorMessage = QStringLiteral("Unable to process the plist data");
            listing.errorExplanation =
                error ? error->localizedDescription() : QStringLiteral("The settings are no dictionary.");
            return listing;
        }
        for (const ns::Dictionary::Entry& entry : root->entries()) {
            const QString key = KIV::HostValue(entry.key.get()).toString();
            const ns::Object* value = entry.value.get();
            const auto* dictionary = dynamic_cast<const ns::Dictionary*>(value);
            const auto* array = dynamic_cast<const ns::Array*>(value);
            if (!dictionary && !array) {
                others.emplace_back(key, KIV::HostValue(value));
                continue;
            }
            lister.add(snapshotGroupCaption(key), {}, 0);
            // The product group lists only its status lines. Without a dictionary or a status key
            // it keeps just its caption and blank row, whereas the JSON path lists such a group's
            // contents.
            if (key == kProductGroup) {
                if (const ns::Object* status = dictionary ? dictionary->valueForKey(kStatusKey) : nullptr)
                    lister.statusLines(uint64_t(KIV::HostValue(status).toLongLong()));
            } else if (dictionary) {
                lister.plistDictionary(*dictionary, 0);
            } else {
                lister.plistArray(*array, 0);
            }
            // The empty row separates this group from the next one.
            lister.add({}, {}, 0);
        }
    } else {
        // A snapshot may be missing altogether: nothing to list.
        const QByteArray bytes = text.trimmed().toUtf8();
        // After trimming, an empty text is an empty listing with no error.
        if (bytes.isEmpty())
            return listing;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            listing.errorMessage = QStringLiteral("Unable to process the JSON data");
            listing.errorExplanation = error.error != QJsonParseError::NoError
                                           ? error.errorString()
                                           : QStringLiteral("The settings are no JSON object.");
            return listing;
        }
        const QJsonObject root = document.object();
        // QJsonObject iterates its keys in sorted order, so JSON groups come out alphabetically,
        // while plist groups follow the dictionary's own entry order.
        for (auto it = root.begin(); it != root.end(); ++it) {
            const QJsonValue value = it.value();
            if (!value.isObject() && !value.isArray()) {
                others.emplace_back(it.key(), value.toVariant());
                continue;
            }
            lister.add(snapshotGroupCaption(it.key()), {}, 0);
            // The product group is replaced by status lines only when it is an object that holds
            // the status key; otherwise it is listed like any other group.
            if (it.key() == kProductGroup && value.isObject() && value.toObject().contains(kStatusKey))
                lister.statusLines(uint64_t(value.toObject().value(kStatusKey).toVariant().toLongLong()));
            else
                lister.jsonItem(value, 0);
            lister.add({}, {}, 0);
        }
    }

    // "Others" comes after every group, has no caption translation, and is not followed by a blank
    // row.
    if (!others.empty()) {
        lister.add(QStringLiteral("Others"), {}, 0);
        for (const auto& [key, value] : others)
            lister.add(key, KIV::stringValue(value), 0);
    }
    listing.rows = std::move(lister.rows);
    return listing;
}
