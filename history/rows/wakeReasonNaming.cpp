/*
 * Turns a raw wake reason into a short name. It drops marker tokens, trims the text's end, and
 * tries a device/cause split against the device table, then the whole text against a second table,
 * then two prefix rules. A match on the split gives "cause (device)". The user's choice to skip
 * all this lives in infoPanelWakeReasonView::showOriginalReasons: setShowOriginalReasons and
 * loadSettings write it, and filterWakeReasonName reads it.
 */
#include "history/rows/wakeReasonNaming.h"

#include "bridge/Foundation.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "fw/Text.h"
#include "history/rows/infoPanelWakeReasonView.h"
#include "tracking/recordedsettings/settingsText.h"

#include <QStringList>

#include <initializer_list>

namespace {

// One row lists every recorded text that maps to one name. A text may sit in both tables under
// different names, such as "EC.DarkPME EC.ACAttach", and the table searched decides which name is
// used.
struct namingRow {
    std::initializer_list<const char16_t*> texts;
    // Null means the localized "Wake for Network access", fetched at each use.
    const char16_t* name;
};

// The device before the first "/" of a reason.
const namingRow kDeviceTable[] = {
    {{u"EC.Thunderbolt"}, u"Thunderbolt"},
    {{u"EC.ARPT", u"ARPT", u"wifibt wlan DataFrame ARPT"}, u"Wi-Fi"},
    {{u"EC.RTC", u"EC.SleepTimer", u"RTC"}, u"Scheduled"},
    {{u"EC.DarkPME EC.ACAttach"}, u"AC Connected"},
    {{u"EC.ACDetach"}, u"AC Removed"},
    {{u"EC.LidClose"}, u"Laptop Lid Closed"},
    {{u"EC.LidOpen"}, u"Laptop Lid Opened"},
    {{u"EC.USBC", u"XHC2 XHC1", u"USB-C_plug", u"XHC1"}, u"USB"},
    {{u"EC.KeyboardTouchpad"}, u"Internal Keyboard or Trackpad"},
    {{u"enet lan-10gb", u"rtc Enet.ConflictResolution", u"rtc Enet.TCPData"}, u"Ethernet"},
    {{u"rtc spu_queue_overflow_ep44"}, u"locationServices"},
    {{u"EC.Wol"}, nullptr},
};

// A whole reason that names its cause on its own.
const namingRow kWholeTextTable[] = {
    {{u"EC.DarkPME EC.ACAttach"}, u"AC connected"},
    {{u"lid"}, u"Laptop lid"},
    {{u"wifibt wlan", u"wifibt wlan DataFrame ARPT"}, u"Network activity (Wi-Fi)"},
    {{u"enet lan-10gb"}, u"Network activity (Ethernet)"},
    {{u"EC.PowerButton", u"pwrbtn", u"EC.PowerButton PWRB", u"EC.PME PWRB", u"EC.PowerButton/HID Activity"},
     u"Power Button"},
    {{u"EC.KeyboardTouchpad", u"trackpadkeyboard", u"SPIT"}, u"Internal Keyboard or Trackpad"},
    {{u"wifibt bluetooth-pcie"}, u"Bluetooth"},
    {{u"AppleHIDKeyboardEve", u"AppleM68Buttons", u"Apple Internal Keyb"}, u"Internal Keyboard"},
    {{u"XHC2 XHC3 XHC1", u"XHC2 XHC1", u"XHC1"}, u"External USB device"},
    {{u"AOP.OutboxNotEmpty voice_trigger"}, u"Siri"},
    {{u"AOP.OutboxNotEmpty spu_queue_overflow_ep40", u"AOP.OutboxNotEmpty spu_queue_overflow_ep42",
      u"AOP.OutboxNotEmpty spu_queue_overflow_ep44"},
     u"AOP Scheduled"},
    {{u"USB-C_plug"}, u"Maintenance (USB-C)"},
    {{u"rtc"}, u"Clock"},
};

template <std::size_t N>
const namingRow* namingRowFor(const namingRow (&table)[N], const QString& text)
{
    // Rows are searched in table order, and the first row with any matching text wins; nullptr
    // when none matches.
    for (const namingRow& row : table)
        for (const char16_t* each : row.texts)
            if (fw::eq(text, QString::fromUtf16(each)))
                return &row;
    return nullptr;
}

QString namingRowName(const namingRow& row)
{
    return row.name ? QString::fromUtf16(row.name) : settingsText::WakeOnLAN();
}

bool isMarkerToken(const QString& token)
{
    // A token is dropped when fw::InStr finds "smc.", "nub." or "nub-spmi" in it.
    return fw::InStr(token, QStringLiteral("smc.")) > 0 || fw::InStr(token, QStringLiteral("nub.")) > 0 ||
           fw::InStr(token, QStringLiteral("nub-spmi")) > 0;
}

}

namespace wakeReasonNaming {

QString friendlyName(const QString& reason)
{
    // Split at every blank: runs of blanks leave empty tokens, which are kept.
    QStringList tokens = reason.split(QLatin1Char(' '));
    tokens.removeIf(isMarkerToken);
    QString text = tokens.join(QLatin1Char(' '));

    // Checked before trimming, since trimming "/:" would leave "/".
    if (text == QLatin1String("/:"))
        return QStringLiteral("Unknown");
    // The "/" is trimmed before the ":", so "x:/" becomes "x" but "x/:" becomes "x/".
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);

    // For "EC.ARPT/Network" the device is "EC.ARPT" and the cause is "Network", giving "Network
    // activity (Wi-Fi)". Only the text between the first and second slash is the cause; an empty
    // cause or an unknown device falls through to the whole-text lookup.
    if (const qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0) {
        const QString device = text.left(slash);
        const qsizetype nextSlash = text.indexOf(QLatin1Char('/'), slash + 1);
        QString cause = text.mid(slash + 1, nextSlash < 0 ? -1 : nextSlash - slash - 1);
        if (fw::eq(cause, QStringLiteral("Network")))
            cause = QStringLiteral("Network activity");
        const namingRow* deviceRow = namingRowFor(kDeviceTable, device);
        if (deviceRow && !cause.isEmpty())
            return cause + QStringLiteral(" (") + namingRowName(*deviceRow) + QLatin1Char(')');
    }

    if (const namingRow* row = namingRowFor(kWholeTextTable, text))
        return namingRowName(*row);
    // A text starting with "wifibt wlan" that neither table knows still counts as Wi-Fi traffic.
    if (fw::eq(fw::LeftB(text, 11), QStringLiteral("wifibt wlan")))
        return QStringLiteral("Network activity (Wi-Fi)");
    if (fw::eq(fw::LeftB(text, 3), QStringLiteral("ATC")) && fw::MidB(text, 5, 1) == QLatin1String(".") &&
        text.contains(QLatin1String("CIOWakeup"), Qt::CaseSensitive)) {
        // Either Ethernet marker makes this network activity; otherwise the wake is named USB-C
        // maintenance.
        const bool ethernet = fw::InStr(text, QStringLiteral("Enet.TCPData")) > 0 ||
                              text.contains(QLatin1String("Enet.ConflictResolution"), Qt::CaseSensitive);
        return ethernet ? QStringLiteral("Network activity (Ethernet/USB)") : QStringLiteral("Maintenance (USB-C)");
    }
    return text;
}

QString filterWakeReasonName(const QString& reason)
{
    return infoPanelWakeReasonView::showOriginalReasons ? reason : friendlyName(reason);
}

void setShowOriginalReasons(bool value)
{
    infoPanelWakeReasonView::showOriginalReasons = value;
    // The shared flag is set before the announcement, so listeners read the new value; without
    // standard user defaults the choice lasts only for this run.
    if (Foundation::NSUserDefaults_standard)
        Foundation::NSUserDefaults_standard->setBool(value, QString::fromUtf16(kDefaultsKey));
    klNotificationCenter::send(QString::fromUtf16(kChangedNotification));
}

void loadSettings()
{
    infoPanelWakeReasonView::showOriginalReasons =
        Foundation::NSUserDefaults_standard &&
        Foundation::NSUserDefaults_standard->boolForKey(QString::fromUtf16(kDefaultsKey));
}

}
