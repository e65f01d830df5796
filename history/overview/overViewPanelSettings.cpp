// Setting rows of one recorded settings snapshot (its JSON form), with the sleep actions'
// radio outcomes derived from their status bits.
#include "history/overview/overViewPanel.h"

#include "history/rows/settingsView.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVSystem.h"
#include "tracking/recordedsettings/settingsText.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <utility>

namespace {

struct overviewSettingEntry {
    QString caption;
    qint64 kind = 0;
    QString explanation;
};

// Built on first use, so the localized captions are those of that moment.
const std::map<QString, overviewSettingEntry>& overviewKeyDatabase()
{
    // The kind number is passed to settingsView::setDetails unchanged. Captions come from
    // settingsText for most keys and are literals for the rest.
    static const std::map<QString, overviewSettingEntry> table{
        {QStringLiteral("DarkWakeBackgroundTasks"),
         {settingsText::DarkWakeBackgroundTasks(), 0, QStringLiteral("Wakes periodically to perform Maintenance while asleep")}},
        {QStringLiteral("TCPKeepAlivePref"),
         {settingsText::TCPKeepAlivePref(), 0,
          QStringLiteral("Allows \"Find My Mac\" to work while no-one is using the Mac.")}},
        {QStringLiteral("Wake On LAN"),
         {settingsText::WakeOnLAN(), 0, QStringLiteral("Wakes when certain Local Network traffic is detected.")}},
        {QStringLiteral("ProximityDarkWake"),
         {settingsText::ProximityDarkWake(), 0,
          QStringLiteral("On supported systems, this option controls system wake from sleep based on proximity of "
                         "devices using same iCloud id")}},
        {QStringLiteral("Wake On AC Change"),
         {settingsText::WakeOnACChange(), 0, QStringLiteral("Wakes machine is AC is connected or disconnected.")}},
        {QStringLiteral("dndDisplaySleep"),
         {settingsText::dndDisplaySleep(), 2, QStringLiteral("Can Wake on Notifications and displays them on screen.")}},
        {QStringLiteral("PrioritizeNetworkReachabilityOverSleep"),
         {settingsText::PrioritizeNetworkReachabilityOverSleep(), 0, QStringLiteral("Prevents sleep to keep network optimal")}},
        {QStringLiteral("TTYSPreventSleep"),
         {settingsText::TTYSPreventSleep(), 0, QStringLiteral("Prevents sleep if a remote user is logged in")}},
        {QStringLiteral("System Sleep Timer"),
         {settingsText::kSystemSleepTimerInMins(), 1, QStringLiteral("The time it takes to fall asleep once the screen is off")}},
        {QStringLiteral("NCBluetoothRadioStatus"),
         {QStringLiteral("Bluetooth Radio"), 0, QStringLiteral("If Bluetooth was enabled on this Mac during the sleep or not.")}},
        {QStringLiteral("NCWifiRadioStatus"),
         {QStringLiteral("Wi-Fi Radio"), 0, QStringLiteral("If the Wifi was enabled or not, on this Mac during the sleep.")}},
        {QStringLiteral("Display Sleep Timer"),
         {QStringLiteral("Screen Off Timer (in Mins)"), 1,
          QStringLiteral("The time it takes to switch the screen off after inactivity.")}},
        {QStringLiteral("AppleClamshellState"),
         {QStringLiteral("Laptop Lid closed"), 0, QStringLiteral("If the latop lid was closed or open at the time.")}},
    };
    return table;
}

// The radio's outcome: switched off and on again (2), found on although switched off (-1),
// on and left alone (1), else off (0).
qint64 overviewRadioStatus(uint64_t status, uint64_t switchedOnAgain, uint64_t switchedOff, uint64_t wasOn)
{
    // The first test that passes decides, so a status with both the switched-on-again and the
    // switched-off bits gives 2, not -1.
    if (KIV::hasBitSet(status, switchedOnAgain))
        return 2;
    if (KIV::hasBitSet(status, switchedOff))
        return -1;
    if (KIV::hasBitSet(status, wasOn))
        return 1;
    return 0;
}

}

void overViewPanel::addSettingsToPanel(const QString& settings, const QStringList& keys)
{
    // A key the table lacks is the caller's fault: it fails before anything is read.
    std::vector<std::pair<QString, const overviewSettingEntry*>> entries;
    for (const QString& key : keys)
        entries.emplace_back(key, &overviewKeyDatabase().at(key));

    std::vector<QJsonObject> dictionaries;
    // Text that is not valid JSON gives a null document, and a JSON array is not an object; either
    // way the block below is skipped and no rows are made.
    const QJsonDocument document = QJsonDocument::fromJson(settings.toUtf8());
    // Not JSON (a property list, a broken text): no rows, nothing to report.
    if (document.isObject()) {
        const QJsonObject top = document.object();
        // Dictionary order sets row order for a key found in several: the top level first, then
        // pmsettings, dnd_prefs and the nocturo dictionary.
        dictionaries.push_back(top);
        // A value that is no dictionary holds no settings and is left out.
        for (const QString& name : {QStringLiteral("pmsettings"), QStringLiteral("dnd_prefs")})
            if (top.value(name).isObject())
                dictionaries.push_back(top.value(name).toObject());
        // A nocturo value that exists but is no object is dropped without a log line.
        if (!top.contains(QStringLiteral("nocturo"))) {
            KIV::log(QStringLiteral("overViewPanel.addSettingsToPanel unable to find \"nocturo\"."));
        } else if (top.value(QStringLiteral("nocturo")).isObject()) {
            // A copy, so the two derived radio keys go into this dictionary only, not into top.
            QJsonObject nocturo = top.value(QStringLiteral("nocturo")).toObject();
            const QString statusKey = QStringLiteral("NCDozoveDararOdazuvazodStatus");
            if (nocturo.contains(statusKey)) {
                // A value that does not convert to an unsigned integer gives 0, and both radios
                // then report 0.
                const auto status = uint64_t(nocturo.value(statusKey).toVariant().toULongLong());
                // Example: a status carrying 32 and 4 gives Bluetooth 2, since the
                // switched-on-again test comes first. With none of 512, 256 or 64 present, Wi-Fi
                // gives 0.
                nocturo.insert(QStringLiteral("NCBluetoothRadioStatus"), overviewRadioStatus(status, 32, 16, 4));
                nocturo.insert(QStringLiteral("NCWifiRadioStatus"), overviewRadioStatus(status, 512, 256, 64));
            }
            dictionaries.push_back(nocturo);
        }
    }

    // Rows follow the caller's key order. A key gets one row for each dictionary holding it, so a
    // key in two dictionaries gives two rows and a key in none gives no row.
    for (const auto& [key, entry] : entries) {
        for (const QJsonObject& dictionary : dictionaries) {
            if (!dictionary.contains(key))
                continue;
            auto* row = new settingsView(infoListGroup());
            addListItem(row);
            // The JSON value goes as a QVariant, so numbers, booleans and strings reach the row in
            // their own types.
            row->setDetails(entry->caption, dictionary.value(key).toVariant(), entry->kind, entry->explanation);
        }
    }
}
