// The recorded settings section: the settings in force during the record's sleep, read
// from the sleep's snapshot, with the sleep actions' outcomes as four pseudo-settings.
#include "history/infopanel/Infopanel.h"

#include "bridge/Foundation.h"
#include "bridge/nsCollections.h"
#include "bridge/nsValues.h"
#include "history/rows/settingsView.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVSystem.h"
#include "kit/KIVValues.h"
#include "tracking/recordedsettings/settingsText.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <utility>

namespace {

// The key in the "nocturo" group whose integer holds the bits for the sleep actions' outcomes.
const QString kInfopanelStatusKey = QStringLiteral("NCDozoveDararOdazuvazodStatus");

// The first bit of `tests` that is set decides; none gives `otherwise`.
std::optional<qint64> infopanelStatusValue(uint64_t status, std::initializer_list<std::pair<uint64_t, qint64>> tests,
                                           std::optional<qint64> otherwise)
{
    // Masks are tested in the order listed, so an earlier mask wins even when a later one is also
    // set: status 0x30 with tests {0x20→2},{0x10→-1} gives 2.
    for (const auto& [mask, value] : tests)
        if (KIV::hasBitSet(status, mask))
            return value;
    return otherwise;
}

// What the sleep actions did, as settings: Bluetooth, Wi-Fi, Music (only when one of its
// outcomes is recorded) and, for property lists, the background-task delay.
std::vector<std::pair<QString, qint64>> infopanelPseudoSettings(uint64_t status, bool withBackgroundTasks)
{
    // The order here is not the row order; rows follow the caller's key list.
    std::vector<std::pair<QString, qint64>> values;
    values.emplace_back(QStringLiteral("NCBluetoothRadioStatus"),
                        *infopanelStatusValue(status, {{0x20, 2}, {0x10, -1}, {0x4, 1}}, 0));
    values.emplace_back(QStringLiteral("NCWifiRadioStatus"),
                        *infopanelStatusValue(status, {{0x200, 2}, {0x100, -1}, {0x40, 1}}, 0));
    // Music has no default, so when none of 0x2000, 0x1000 or 0x800 is set, no Music entry is
    // added and its row is left out.
    if (auto music = infopanelStatusValue(status, {{0x2000, 2}, {0x1000, -1}, {0x800, 1}}, std::nullopt))
        values.emplace_back(QStringLiteral("NocturoDidPauseAppleMusic"), *music);
    if (withBackgroundTasks)
        values.emplace_back(QStringLiteral("NocturoBackgroundTasksDelayed"),
                            *infopanelStatusValue(status, {{0x100000, 1}, {0x80000, -1}, {0x40000, -1}}, 0));
    return values;
}

}

// Reads the settings as a property list when the text starts with "<?xml" and as JSON otherwise.
// Every key must exist in the key database, and rows come out in the order of `keys`.
void Infopanel::addSettingsToPanel(const QString& settings, const QStringList& keys)
{
    const settingsText::KeyTable table = settingsText::keydatabase();
    std::vector<std::pair<QString, settingsText::Entry>> entries;
    for (const QString& key : keys)
        entries.emplace_back(key, table.at(key));

    // Each row is created in the info list, added to the panel, and then filled with the entry's
    // name, kind and explanation.
    auto addRow = [this](const settingsText::Entry& entry, const QVariant& value) {
        auto* row = new settingsView(infoListGroup());
        addListItem(row);
        row->setDetails(entry.name, value, entry.kind, entry.explanation);
    };

    if (!settings.startsWith(QStringLiteral("<?xml"))) {
        std::vector<QJsonObject> groups;
        QJsonParseError error;
        const QByteArray text = settings.trimmed().toUtf8();
        // Blank text becomes an empty object, so it yields no rows and the missing-"nocturo"
        // message is logged.
        const QJsonDocument document = text.isEmpty() ? QJsonDocument(QJsonObject()) : QJsonDocument::fromJson(text, &error);
        // Unreadable JSON shows nothing: older records may hold anything.
        if (document.isObject()) {
            const QJsonObject top = document.object();
            groups.push_back(top);
            // Groups are searched in this order: top level, pmsettings, dnd_prefs, then nocturo.
            for (const QString& name : {QStringLiteral("pmsettings"), QStringLiteral("dnd_prefs")})
                if (top.value(name).isObject())
                    groups.push_back(top.value(name).toObject());
            if (!top.contains(QStringLiteral("nocturo"))) {
                KIV::log(QStringLiteral("Infopanel.addSettingsToPanel unable to find \"nocturo\"."));
            } else if (top.value(QStringLiteral("nocturo")).isObject()) {
                QJsonObject nocturo = top.value(QStringLiteral("nocturo")).toObject();
                if (nocturo.contains(kInfopanelStatusKey)) {
                    const auto status = uint64_t(nocturo.value(kInfopanelStatusKey).toVariant().toLongLong());
                    // The JSON path leaves out the background-task delay. The pseudo-settings
                    // overwrite stored keys of the same name, but only in the local copy.
                    for (const auto& [key, value] : infopanelPseudoSettings(status, false))
                        nocturo.insert(key, value);
                }
                groups.push_back(nocturo);
            }
        }
        // Every group that holds the key adds its own row.
        for (const auto& [key, entry] : entries)
            for (const QJsonObject& group : groups)
                if (group.contains(key))
                    addRow(entry, group.value(key).toVariant());
        return;
    }

    ns::Ref<ns::Error> error;
    const ns::Ref<ns::Object> parsed = Foundation::NSDictionary_withString(settings, false, 100, error);
    const auto* top = dynamic_cast<const ns::Dictionary*>(parsed.get());
    // A failed parse, or a top level that is not a dictionary, shows an error dialog and adds no
    // rows. The parser's own description is used when it gave one.
    if (!top) {
        KIV::msgBoxError(QStringLiteral("Unable to read the settings data"),
                         error ? error->localizedDescription() : QStringLiteral("The settings are no dictionary."),
                         QStringLiteral("Infopanel.addSettingsToPanel"));
        return;
    }
    // Raw pointers: `parsed` and `nocturoCopy` keep the dictionaries for the call.
    std::vector<const ns::Dictionary*> groups{top};
    for (const QString& name : {QStringLiteral("pmsettings"), QStringLiteral("dnd_prefs")})
        if (const auto* group = dynamic_cast<const ns::Dictionary*>(top->valueForKey(name)))
            groups.push_back(group);
    ns::Ref<ns::Object> nocturoCopy;
    if (const auto* nocturo = dynamic_cast<const ns::Dictionary*>(top->valueForKey(QStringLiteral("nocturo")))) {
        // The code works on a mutable copy, so the parsed document keeps its stored values.
        nocturoCopy = nocturo->mutableCopy();
        if (auto* mutableNocturo = dynamic_cast<ns::MutableDictionary*>(nocturoCopy.get())) {
            // Here the pseudo-settings are added whether or not the status key is present, and the
            // background-task delay is included.
            const auto status = uint64_t(KIV::HostValue(mutableNocturo->valueForKey(kInfopanelStatusKey)).toLongLong());
            for (const auto& [key, value] : infopanelPseudoSettings(status, true))
                mutableNocturo->setObject(ns::Number::withInteger(value).get(), key);
            groups.push_back(mutableNocturo);
        }
    }
    for (const auto& [key, entry] : entries) {
        // The first group that holds the key supplies the value; later groups are not consulted.
        for (const ns::Dictionary* group : groups) {
            if (const ns::Object* value = group->valueForKey(key)) {
                addRow(entry, KIV::HostValue(value));
                break;
            }
        }
    }
}
