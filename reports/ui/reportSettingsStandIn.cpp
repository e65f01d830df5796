#include "reports/ui/reportSettingsStandIn.h"

#include "bridge/Foundation.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVValues.h"

#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeWidgetItem>

#include <stdexcept>

namespace {

reportSettingsList::Factory& reportSettingsFactory()
{
    // Empty until setFactory installs a factory.
    static reportSettingsList::Factory factory;
    return factory;
}

QString reportSettingsCaption(const QString& key)
{
    // Known top-level keys get a caption, matched without regard to letter case; any other key is
    // shown as it stands.
    static const QList<QPair<QString, QString>> captions{
        {QStringLiteral("dnd_prefs"), QStringLiteral("Do Not Disturb")},
        {QStringLiteral("nocturo"), QStringLiteral("Nocturo")},
        {QStringLiteral("pmsettings"), QStringLiteral("Power Management")},
        {QStringLiteral("DarkWakeServices"), QStringLiteral("Insomnia Settings")},
        {QStringLiteral("IOPMScheduledPowerEvents"), QStringLiteral("Scheduled Power Events")},
    };
    for (const auto& [name, caption] : captions) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return caption;
    }
    return key;
}

// Arrays of dictionaries come as lists of maps.
QVariantList reportSettingsElements(const QVariant& value)
{
    // A list of maps has its own type id, so it is converted element by element; any other value
    // goes through toList.
    if (value.typeId() == qMetaTypeId<QList<QVariantMap>>()) {
        QVariantList elements;
        for (const QVariantMap& map : value.value<QList<QVariantMap>>())
            elements.append(map);
        return elements;
    }
    return value.toList();
}

bool reportSettingsIsGroup(const QVariant& value)
{
    // Maps, lists and lists of maps count as groups; a string or a number does not.
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList
           || value.typeId() == qMetaTypeId<QList<QVariantMap>>();
}

constexpr int kReportSettingsLevelRole = Qt::UserRole + 40;

}

void reportSettingsList::setFactory(Factory factory)
{
    reportSettingsFactory() = std::move(factory);
}

reportSettingsList* reportSettingsList::create(QWidget& parent)
{
    if (reportSettingsFactory())
        return reportSettingsFactory()(parent);
    return new reportSettingsStandIn(&parent);
}

reportSettingsStandIn::reportSettingsStandIn(QWidget* parent) : fw::ListBox(parent, 2)
{
    setHasHeader(true);
    setHeaderAt(0, QStringLiteral("Key"));
    setHeaderAt(1, QStringLiteral("Value"));
    setColumnWidth(0, 320);
    setRootIsDecorated(false);
    setAlternatingRowColors(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString reportSettingsStandIn::keyAt(int row) const
{
    // trimmed takes off the indentation that addRow put before the key.
    return CellTextAt(row, 0).trimmed();
}

int reportSettingsStandIn::levelAt(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // A row without an item counts as level 0.
    return item ? item->data(0, kReportSettingsLevelRole).toInt() : 0;
}

void reportSettingsStandIn::addRow(const QString& key, const QString& value, int level)
{
    // The key is indented by four blanks per level, so level 2 gets eight.
    const int row = AddRow({QString(level * 4, QLatin1Char(' ')) + key, value});
    QTreeWidgetItem* item = topLevelItem(row);
    item->setData(0, kReportSettingsLevelRole, level);
    // Group rows, leaves whose value text is empty and the blank separator rows all get a bold
    // key.
    if (value.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        item->setFont(0, bold);
    }
}

void reportSettingsStandIn::listValue(const QVariant& value, int level)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so rows come sorted by key.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const bool nested = reportSettingsIsGroup(it.value());
            addRow(it.key(), nested ? QString() : KIV::stringValue(it.value()), level);
            if (nested)
                listValue(it.value(), level + 1);
        }
        return;
    }
    const QVariantList list = reportSettingsElements(value);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const bool nested = reportSettingsIsGroup(list[i]);
        // List elements are numbered from 1: "Item 1", "Item 2" and so on.
        addRow(QStringLiteral("Item %1").arg(i + 1), nested ? QString() : KIV::stringValue(list[i]), level);
        if (nested)
            listValue(list[i], level + 1);
    }
}

void reportSettingsStandIn::listGroups(const QVariantMap& root)
{
    QList<QPair<QString, QVariant>> others;
    for (auto it = root.cbegin(); it != root.cend(); ++it) {
        // Values that are not groups are held back until every group has been listed.
        if (!reportSettingsIsGroup(it.value())) {
            others.append({it.key(), it.value()});
            continue;
        }
        // The group's content is listed at level 0, the same as its caption, so its first keys are
        // not indented.
        addRow(reportSettingsCaption(it.key()), QString(), 0);
        listValue(it.value(), 0);
        // An empty row follows every group, the last one included.
        addRow(QString(), QString(), 0);
    }
    if (others.isEmpty())
        return;
    addRow(QStringLiteral("Others"), QString(), 0);
    for (const auto& [key, value] : others)
        addRow(key, KIV::stringValue(value), 0);
}

void reportSettingsStandIn::showSettings(const QString& text)
{
    // Only the first five characters decide the format; everything else is read as JSON.
    if (text.left(5) == QLatin1String("<?xml")) {
        ns::Ref<ns::Error> error;
        const ns::Ref<ns::Object> root = Foundation::NSDictionary_withString(text, false, 0, error);
        const QVariant value = root ? KIV::HostValue(root.get()) : QVariant();
        // A root that is missing or is not a dictionary shows the error dialog, with the parse
        // error's description when there is one, and adds no rows.
        if (value.typeId() != QMetaType::QVariantMap) {
            KIV::msgBoxError(QStringLiteral("Unable to process the plist data"),
                             error ? error->localizedDescription()
                                   : QStringLiteral("The property list holds no dictionary."),
                             QStringLiteral("reportSettingsStandIn.showSettings"));
            return;
        }
        listGroups(value.toMap());
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A JSON parse error or a root that is not an object throws before any row is added.
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(error.errorString().toStdString());
    if (!document.isObject())
        throw std::runtime_error("The settings are not a JSON object.");
    listGroups(document.object().toVariantMap());
}
