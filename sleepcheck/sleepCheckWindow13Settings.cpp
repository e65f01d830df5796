// The sleep check: the three setting rows checked against the settings in force, and the
// power source in use.
#include "sleepcheck/sleepCheckWindow13.h"

#include "bridge/nsValues.h"
#include "fw/Text.h"
#include "kit/KIVSystem.h"
#include "platform/Services.h"
#include "tracking/assertions/powerManagement.h"
#include "tracking/recordedsettings/settingsText.h"

#include <optional>

namespace {

// A setting's value as an integer (a number, or text that reads as one); nullopt when
// the key is missing.
std::optional<qint64> settingNumber(const ns::Dictionary* settings, const char* key)
{
    // When the settings could not be copied, every key reads as missing, so both timer rows show
    // their "Unable to determine" message.
    const ns::Object* value = settings ? settings->valueForKey(QString::fromLatin1(key)) : nullptr;
    if (!value)
        return std::nullopt;
    // A number gives its integer directly; text goes through fw::Val, so "15" reads as 15.
    if (const auto* number = ns::cast<ns::Number>(value))
        return number->longLongValue();
    if (const auto* text = ns::cast<ns::String>(value))
        return static_cast<qint64>(fw::Val(text->string()));
    // A value of any other type counts as 0, which the timer rows treat as Never and offer to fix.
    return 0;
}

bool settingIsOn(const ns::Dictionary* settings, const char* key)
{
    const ns::Object* value = settings ? settings->valueForKey(QString::fromLatin1(key)) : nullptr;
    if (const auto* number = ns::cast<ns::Number>(value))
        return number->boolValue();
    // Text is on when it is "YES" or "true" or reads as a non-zero number, so "1" is on and "0" or
    // "NO" is off.
    if (const auto* text = ns::cast<ns::String>(value))
        return fw::eq(text->string(), QStringLiteral("YES")) || fw::eq(text->string(), QStringLiteral("true"))
            || fw::Val(text->string()) != 0;
    return false;
}

// Both timer rows start from "not in order, not fixable" and each case sets what differs.
void showTimer(sleepCheckSettingPreventingSleep& row, std::optional<qint64> minutes, const QString& missing,
               const QString& never, const QString& set)
{
    row.setIsValid(false);
    row.setIsFixable(false);
    // A value that cannot be read offers no Fix, since there is nothing known to correct.
    if (!minutes) {
        row.message().setText(missing);
    } else if (*minutes == 0) {
        row.message().setText(never);
        row.setIsFixable(true);
    } else {
        row.message().setText(set);
        row.setIsValid(true);
    }
}

} // namespace

void sleepCheckWindow13::updateSettings()
{
    const ns::Ref<ns::Dictionary> settings = powerManagement::copyCurrentSettings();

    // The network row is in order only while this setting is off, and its Fix is offered exactly
    // when it is on.
    const bool networkOn = settingIsOn(settings.get(), "PrioritizeNetworkReachabilityOverSleep");
    const QString networkName = u'"' + settingsText::PrioritizeNetworkReachabilityOverSleep() + u'"';
    networkPreference().message().setText(networkName + (networkOn ? QStringLiteral(" is On") : QStringLiteral(" is Off")));
    networkPreference().setIsValid(!networkOn);
    networkPreference().setIsFixable(!networkPreference().isValid());

    // The display row shows its minutes, for example 10 gives "Display will turn off after 10 mins
    // of inactivity"; value_or(0) only fills a message that is not shown when the value is
    // missing.
    const std::optional<qint64> display = settingNumber(settings.get(), "Display Sleep Timer");
    showTimer(displayTimer(), display, QStringLiteral("Error: Unable to determine Display Sleep Timer"),
              QStringLiteral("Sleep disabled because Display is set to Never sleep"),
              QStringLiteral("Display will turn off after ") + QString::number(display.value_or(0))
                  + QStringLiteral(" mins of inactivity"));

    // The system row uses only missing, zero or non-zero; its minutes never appear in the message.
    showTimer(systemSleepTimer(), settingNumber(settings.get(), "System Sleep Timer"),
              QStringLiteral("Error: Unable to determine System Sleep Timer"),
              QStringLiteral("Mac is set to stay awake when the display is off"),
              QStringLiteral("Mac will sleep shortly after the display turns off"));
}

QString sleepCheckWindow13::currentPowerSource()
{
    static const QString key = QStringLiteral("Power Source State");
    QString result = QStringLiteral("AC Power");
    // With no power source, fixCommand receives "AC Power" and picks the -c switch.
    const std::optional<QVariantList> sources = platform::powerSources().copyPowerSources();
    if (!sources || sources->isEmpty())
        return result;
    const QVariantMap description = sources->first().toMap();
    const auto value = description.constFind(key);
    if (value == description.constEnd() || !value->isValid()) {
        KIV::log(QStringLiteral("sleepCheckWindow13.currentPowerSource No result for \"") + key + u'"');
        return result;
    }
    if (value->typeId() == QMetaType::QString)
        return value->toString();
    // A list gives its first element's text; an empty list or any other type falls through to the
    // log and "AC Power".
    if (value->typeId() == QMetaType::QVariantList || value->typeId() == QMetaType::QStringList) {
        const QVariantList list = value->toList();
        if (!list.isEmpty())
            return list.first().toString();
    }
    KIV::log(QStringLiteral("sleepCheckWindow13.currentPowerSource powerSource: ") + value->toString());
    return result;
}
