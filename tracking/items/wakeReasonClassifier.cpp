// The wake-reason classifier: what woke the Mac at the end of a sleep, from the power
// log of that sleep first and the kernel's wake reason second.
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartScreenEvent.h"

#include "fw/Text.h"
#include "kit/KIVHelpers.h"
#include "tracking/assertions/pmAssertionManagement.h"
#include "tracking/recordedsettings/settingsText.h"

#include <QByteArray>

namespace {

// "powerd:assertions] Process " is 27 bytes; the process name follows it.
const QByteArray kAssertionMarker = QByteArrayLiteral("powerd:assertions] Process ");

// Noise the kernel adds to its reasons, longest first, so that a reason holding the
// long form keeps no piece of it.
const char* const kCleaningKeys[] = {
    "SMC.OutboxNotEmpty smc.70070000 smc.70200000 ",
    "SMC.OutboxNotEmpty smc.70070000 ",
    "SMC.OutboxNotEmpty ",
    "NUB.SPMI0Sw3IRQ nub-spmi.0x02 ",
    "NUB.SPMISw3IRQ nub-spmi0.0x02 ",
    " smc.70070000 smc.70200000 ",
};

struct assertionLine {
    QString process;  // P
    QString action;   // A
    QString name;     // N, read only where asked for
};

// The bytes from `from` (0-based) up to, not including, the first `stop` found there or
// later; to the end when there is none.
QByteArray upTo(const QByteArray& bytes, qsizetype from, const QByteArray& stop)
{
    if (from >= bytes.size())
        return {};
    const qsizetype end = bytes.indexOf(stop, from);
    return bytes.mid(from, end < 0 ? -1 : end - from);
}

// Reads a log line as the power daemon writes an assertion: the process before its
// first ".", the action after the next blank and, when asked for, the assertion's name
// between `UserIsActive "` and `" age:`. Lines of another form give fields that match
// nothing.
assertionLine readAssertionLine(const QString& lineText, bool withName)
{
    const QByteArray line = lineText.toUtf8();
    const qsizetype marker = line.indexOf(kAssertionMarker);
    // Without the marker this still drops 26 bytes, as the daemon's readers always have.
    const QByteArray rest = line.mid((marker < 0 ? 0 : marker + 1) + kAssertionMarker.size() - 1);

    assertionLine read;
    const qsizetype dot = rest.indexOf('.');
    if (dot >= 0)
        read.process = QString::fromUtf8(rest.left(dot));
    const qsizetype blank = rest.indexOf(' ', dot < 0 ? 0 : dot);
    const qsizetype actionStart = blank < 0 ? 0 : blank + 1;
    read.action = QString::fromUtf8(upTo(rest, actionStart, QByteArrayLiteral(" ")));

    if (withName) {
        const qsizetype at = rest.indexOf(QByteArrayLiteral("UserIsActive \""));
        const qsizetype nameStart = (at < 0 ? -1 : at) + 14;
        read.name = QString::fromUtf8(upTo(rest, nameStart, QByteArrayLiteral("\" age:")));
    }
    return read;
}

bool isOneOf(const QString& text, std::initializer_list<const char*> candidates)
{
    for (const char* candidate : candidates) {
        if (fw::eq(text, QString::fromUtf8(candidate)))
            return true;
    }
    return false;
}

bool createdOrTurnedOn(const assertionLine& line)
{
    return isOneOf(line.action, {"Created", "TurnedOn"});
}

// A process that woke the display.
QString displayWakePass(const QString& log)
{
    for (const QString& text : KIV::grepAsArray(log, QStringLiteral("DisplayWake"))) {
        const assertionLine line = readAssertionLine(text, false);
        if (!createdOrTurnedOn(line))
            continue;
        if (fw::eq(line.process, QStringLiteral("NotificationCenter")))
            return shChartDarkWake::kIdentifierNotificationWake();
        if (fw::eq(line.process, QStringLiteral("PowerChime")))
            return QStringLiteral("AC Adaptor");
        if (isOneOf(line.process, {"Siri Dark Wake", "VoiceTriggered", "Siri", "corespeechd"}))
            return QStringLiteral("Siri");
        if (fw::eq(line.process, QStringLiteral("FaceTime")))
            return QStringLiteral("FaceTime");
    }
    return {};
}

// A process that declared user activity; the last one that names a reason decides,
// unless an input device, the wake schedule or screen sharing settles it at once.
QString userActivityPass(const QString& log)
{
    QString remembered;
    for (const QString& text : KIV::grepAsArray(log, QStringLiteral("UserIsActive"))) {
        const assertionLine line = readAssertionLine(text, true);
        if (!createdOrTurnedOn(line))
            continue;
        if (fw::eq(line.process, QStringLiteral("bluetoothd"))) {
            remembered = shChartScreenEvent::kWakeReasonBluetooth();
        } else if (fw::eq(line.process, QStringLiteral("WindowServer"))) {
            const auto device = pmAssertionManagement::decodeInputDevice(line.name, QString());
            // Released events and vendor-defined ones name no device that woke the Mac.
            if (device && !isOneOf(device->eventType, {"29", "1"}))
                return device->text;
        } else if (fw::eq(line.process, QStringLiteral("loginwindow"))) {
            continue;
        } else if (fw::eq(line.process, QStringLiteral("powerd"))) {
            if (fw::eq(line.name, QStringLiteral("com.apple.powermanagement.wakeschedule")))
                return QStringLiteral("Scheduled wake");
        } else if (fw::eq(line.process, QStringLiteral("screensharingd"))) {
            return QStringLiteral("Screen Sharing - ") + line.name;
        } else {
            remembered = line.process + QStringLiteral(" - ") + line.name;
        }
    }
    return remembered;
}

// The line of the first "wake from" (any case, also "DarkWake from") ends in
// "HID Activity". A log whose last line holds it without a line end does not count.
bool inputDeviceWake(const QString& log)
{
    const qsizetype wake = log.indexOf(QStringLiteral("wake from"), 0, Qt::CaseInsensitive);
    if (wake < 0)
        return false;
    const qsizetype lineEnd = log.indexOf(u'\n', wake);
    if (lineEnd < 12)
        return false;
    return fw::eq(log.mid(lineEnd - 12, 12), QStringLiteral("HID Activity"));
}

QString cleaned(QString reason)
{
    for (const char* key : kCleaningKeys) {
        const QString text = QString::fromUtf8(key);
        if (fw::InStrB(reason, text) > 0)
            reason = fw::Replace(reason, text, QString());
    }
    return reason;
}

QString translatedKernelReason(const QString& reason)
{
    if (isOneOf(reason, {"EC.LidOpen", "lid"}))
        return QStringLiteral("Laptop lid");
    if (isOneOf(reason, {"wifibt bluetooth-pcie", "EC.Bluetooth"}))
        return shChartScreenEvent::kWakeReasonBluetooth();
    if (isOneOf(reason, {"wifibt wlan", "EC.ARPT", "wifibt wlan DataFrame ARPT"}))
        return QStringLiteral("Wi-Fi");
    if (isOneOf(reason, {"AOP.OutboxNotEmpty voice_trigger", "EC.Siri"}))
        return shChartScreenEvent::kWakeReasonSiri();
    if (isOneOf(reason, {"pwrbtn", "EC.PowerButton", "EC.PME PWRB", "EC.PowerButton PWRB", "EC.PowerButton/HID Activity",
                         "EC.PME"}))
        return QStringLiteral("Power Button");
    if (isOneOf(reason, {"EC.DarkPME EC.ACAttach", "acattach"}))
        return QStringLiteral("AC Adaptor");
    const QByteArray bytes = reason.toUtf8();
    if (fw::eq(QString::fromUtf8(bytes.left(3)), QStringLiteral("ATC")) && bytes.size() >= 5 && bytes[4] == '.'
        && bytes.contains("CIOWakeup"))
        return QStringLiteral("USB Device");
    if (isOneOf(reason, {"XHC2 XHC3 XHC1", "USB-C_plug", "EC.USBC", "usb3 pcie-xhci", "XHC2 XHC1", "XHC1"}))
        return QStringLiteral("USB Device");
    if (isOneOf(reason, {"EC.KeyboardTouchpad", "trackpadkeyboard"}))
        return QStringLiteral("Internal Keyboard or Trackpad");
    if (fw::eq(reason, QStringLiteral("EC.Thunderbolt")))
        return QStringLiteral("Thunderbolt Device");
    if (isOneOf(reason, {"EC.RTC", "rtc"}))
        return QStringLiteral("Time based wake");
    if (fw::eq(reason, QStringLiteral("SPIT")))
        return QStringLiteral("Maybe keyboard or trackpad");
    if (fw::eq(reason, QStringLiteral("EC.Wol")))
        return settingsText::WakeOnLAN();
    return reason;
}

}

QString shChartScreenEvent::discoverWakeReason_jun22(const QString& wakeReason, const QString& log)
{
    if (log.contains(QStringLiteral("DisplayWake"), Qt::CaseSensitive)) {
        if (QString found = displayWakePass(log); !found.isEmpty())
            return found;
    }
    if (log.contains(QStringLiteral("UserIsActive"), Qt::CaseSensitive)) {
        if (QString found = userActivityPass(log); !found.isEmpty())
            return found;
    }
    if (inputDeviceWake(log))
        return QStringLiteral("Keyboard, Trackpad or Mouse");
    return translatedKernelReason(cleaned(wakeReason));
}

bool shChartScreenEvent::patternMatch(const QString& pattern, const QString& text)
{
    const QByteArray patternBytes = pattern.toUtf8();
    const QByteArray textBytes = text.toUtf8();
    if (textBytes.size() < patternBytes.size())
        return false;
    for (qsizetype i = 0; i < patternBytes.size(); ++i) {
        if (patternBytes[i] != '*' && patternBytes[i] != textBytes[i])
            return false;
    }
    return true;
}
