/*
 * Runs one sleep's actions and keeps their outcome as bits in status_. start records the power
 * source and that source's chosen options, launches the sleep script, then calls each action's
 * atSleep; stop records the source again, calls each atWake, then launches the wake script.
 * Options, scripts and the Music flag live in standard user defaults, and statusAsMessage turns
 * any status bit set back into lines.
 */
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include "bridge/nsCollections.h"
#include "bridge/nsUserDefaults.h"
#include "bridge/nsValues.h"
#include "fw/Date.h"
#include "kit/KIVHelpers.h"
#include "platform/BluetoothPower.h"
#include "platform/Services.h"
#include "platform/WifiPower.h"
#include "tracking/actions/SleepActionBits.h"
#include "tracking/actions/UserScript.h"

#include <QStringList>

using namespace tracking::sleepBits;

namespace {

const QString kBatteryOptionsKey = QStringLiteral("dozoveDararOdazuvazod.batteryOptions");
const QString kPowerAdaptorOptionsKey = QStringLiteral("dozoveDararOdazuvazod.powerAdaptorOptions");
const QString kScriptsListKey = QStringLiteral("dozoveDararOdazuvazod.scriptsList");
const QString kAppleMusicAuthorizationKey = QStringLiteral("dozoveDararOdazuvazod.appleMusicHasAuthorization");

ns::UserDefaults& defaults()
{
    return *ns::UserDefaults::standardUserDefaults();
}

bool onBatteryPower()
{
    // An exact text match; any other answer, including none, counts as the power adaptor.
    return platform::powerSources().providingPowerSourceType() == QStringLiteral("Battery Power");
}

uint64_t withBit(uint64_t status, uint64_t mask)
{
    // Adds the mask's bits; nothing in this file clears status_, so bits only accumulate across
    // start and stop.
    return KIV::setBit(status, mask, true);
}

tracking::RadioSleepAction::Radio bluetoothRadio()
{
    // A radio is a label, a power reader and a setter answering whether the change took; this
    // setter fails without trying when the controller's power cannot be switched.
    return {QStringLiteral("Bluetooth"), [] { return platform::bluetoothPower().controllerPower(); },
            [](bool on) {
                platform::BluetoothPower& controller = platform::bluetoothPower();
                return controller.controllerPowerAvailable() && controller.setControllerPower(on);
            }};
}

tracking::RadioSleepAction::Radio wifiRadio()
{
    return {QStringLiteral("Wi-Fi"), [] { return platform::wifiPower().isPoweredOn(); },
            [](bool on) { return platform::wifiPower().setPower(on); }};
}

// The script chosen under `key`, or empty text when there is none or it is switched off.
QString scriptPath(const char* key)
{
    // A list that isn't a dictionary, a missing key, a non-dictionary entry or a non-string path
    // all yield empty text.
    const ns::Ref<ns::Object> list = dozoveDararOdazuvazod::scriptsList();
    const auto* scripts = ns::cast<ns::Dictionary>(list.get());
    const auto* entry = scripts ? ns::cast<ns::Dictionary>(scripts->valueForKey(QLatin1String(key))) : nullptr;
    if (!entry)
        return {};
    // Only a number that reads true disables the script; a missing flag or another type leaves it
    // on.
    if (const auto* disabled = ns::cast<ns::Number>(entry->valueForKey(QStringLiteral("isDisabled"))); disabled && disabled->boolValue())
        return {};
    const auto* path = ns::cast<ns::String>(entry->valueForKey(QStringLiteral("path")));
    return path ? path->string() : QString();
}

}

dozoveDararOdazuvazod::dozoveDararOdazuvazod()
    : bluetooth_(bluetoothRadio(), {kBluetoothOn, kBluetoothChosen, kBluetoothSwitchedOff, kBluetoothSwitchedOn}),
      wifi_(wifiRadio(), {kWifiOn, kWifiChosen, kWifiSwitchedOff, kWifiSwitchedOn})
{
}

dozoveDararOdazuvazod::~dozoveDararOdazuvazod() = default;

void dozoveDararOdazuvazod::start()
{
    if (started_)
        return;
    started_ = true;
    const bool battery = onBatteryPower();
    status_ = withBit(status_, battery ? kOnBattery : kOnPowerAdaptor);
    // The stored signed value is read as a bit set; only the four chosen bits reach status_, so
    // other option bits are ignored.
    const uint64_t options = static_cast<uint64_t>(battery ? batteryOptions() : powerAdaptorOptions());
    for (const uint64_t choice : {kBluetoothChosen, kWifiChosen, kMusicChosen, kBackgroundTasksChosen})
        if (KIV::hasBitSet(options, choice))
            status_ = withBit(status_, choice);

    // The script starts first: it may still want the network the actions below take away.
    runScript(battery ? kOnBatterySleep : kOnACSleep, kSleepScriptRan, kSleepScriptProblem);
    // Read before the radio actions run, so the bit reflects the state found at sleep.
    if (platform::bluetoothPower().isDiscoverable())
        status_ = withBit(status_, kDiscoverableOn);
    bluetooth_.atSleep(status_);
    wifi_.atSleep(status_);
    music_.atSleep(status_, appleMusicHasAuthorization());
    backgroundTasks_.atSleep(status_);
}

bool dozoveDararOdazuvazod::stop()
{
    if (!started_ || stopped_)
        return false;
    stopped_ = true;
    // Read again at wake: a sleep begun on battery that wakes on the adaptor carries both source
    // bits, and the wake script is the adaptor's.
    const bool battery = onBatteryPower();
    status_ = withBit(status_, battery ? kOnBattery : kOnPowerAdaptor);

    // Each call comes first in its &&, so a false result never skips the actions after it.
    bool undone = bluetooth_.atWake(status_);
    undone = wifi_.atWake(status_) && undone;
    undone = music_.atWake(status_) && undone;
    undone = backgroundTasks_.atWake(status_) && undone;
    // Last, so that the script finds the radios back on.
    runScript(battery ? kOnBatteryWake : kOnACWake, kWakeScriptRan, kWakeScriptProblem);
    return undone;
}

void dozoveDararOdazuvazod::runScript(const char* key, uint64_t ranBit, uint64_t problemBit)
{
    // No enabled script under the key means nothing runs and no outcome bit is set.
    const QString path = scriptPath(key);
    if (path.isEmpty())
        return;
    // The outcome bit arrives when the script ends, so the wake script's bit can land after stop
    // has returned; this is captured raw, hence alive_.
    tracking::UserScript::start(path, alive_, [this, ranBit, problemBit](bool ran) {
        status_ = withBit(status_, ran ? ranBit : problemBit);
    });
}

int64_t dozoveDararOdazuvazod::batteryOptions()
{
    return defaults().integerForKey(kBatteryOptionsKey);
}

void dozoveDararOdazuvazod::setBatteryOptions(int64_t options)
{
    defaults().setInteger(options, kBatteryOptionsKey);
}

int64_t dozoveDararOdazuvazod::powerAdaptorOptions()
{
    return defaults().integerForKey(kPowerAdaptorOptionsKey);
}

void dozoveDararOdazuvazod::setPowerAdaptorOptions(int64_t options)
{
    defaults().setInteger(options, kPowerAdaptorOptionsKey);
}

ns::Ref<ns::Object> dozoveDararOdazuvazod::scriptsList()
{
    return defaults().objectForKey(kScriptsListKey);
}

void dozoveDararOdazuvazod::setScriptsList(const ns::Object* list)
{
    if (!list) {
        defaults().removeObjectForKey(kScriptsListKey);
        return;
    }
    // Only a dictionary is stored, since scriptPath reads its entries by key.
    if (!ns::cast<ns::Dictionary>(list))
        throw fw::UnsupportedFormatException("dozoveDararOdazuvazod.scriptsList takes a NSDictionary");
    defaults().setObject(list, kScriptsListKey);
}

bool dozoveDararOdazuvazod::appleMusicHasAuthorization()
{
    return defaults().boolForKey(kAppleMusicAuthorizationKey);
}

void dozoveDararOdazuvazod::setAppleMusicHasAuthorization(bool authorized)
{
    defaults().setBool(authorized, kAppleMusicAuthorizationKey);
}

QString dozoveDararOdazuvazod::statusAsMessage(uint64_t status)
{
    const auto has = [status](uint64_t mask) { return KIV::hasBitSet(status, mask); };
    // The first text whose mask is set, else `otherwise` (no line when that is null).
    const auto pick = [&has](std::initializer_list<std::pair<uint64_t, const char*>> choices,
                             const char* otherwise) -> QString {
        for (const auto& [mask, text] : choices)
            if (has(mask))
                return QString::fromLatin1(text);
        // fromLatin1(nullptr) gives a null string, which removeAll below drops.
        return QString::fromLatin1(otherwise);
    };

    QStringList lines;
    if (has(kOnBattery))
        lines << QStringLiteral("Power Source: Battery");
    if (has(kOnPowerAdaptor))
        lines << QStringLiteral("Power Source: AC Adaptor");
    // Order inside a pick is priority: with both switched bits set the first match, "Switched Off
    // and On again", wins; with neither, the radio was already off.
    if (has(kBluetoothChosen))
        lines << pick({{kBluetoothSwitchedOn, "Bluetooth: Switched Off and On again"},
                       {kBluetoothSwitchedOff, "Bluetooth: Failed to disable"}},
                      "Bluetooth: Was already off");
    else if (has(kBluetoothOn))
        lines << QStringLiteral("Bluetooth: On");
    // Always present, whether or not Bluetooth was chosen; with no discoverable bit it reads Off.
    lines << pick({{kDiscoverableSwitchedOn, "Bluetooth Discoverable: Switched Off and On again"},
                   {kDiscoverableSwitchedOff, "Bluetooth Discoverable: Switched Off but failed to renable"},
                   {kDiscoverableOn, "Bluetooth Discoverable: On"}},
                  "Bluetooth Discoverable: Off");
    if (has(kWifiChosen))
        lines << pick({{kWifiSwitchedOn, "Wi-Fi: Switched Off and On again"}, {kWifiSwitchedOff, "Wi-Fi: Failed to disable"}},
                      "Wi-Fi: Was already off");
    else if (has(kWifiOn))
        lines << QStringLiteral("Wi-Fi: On");
    if (has(kMusicChosen))
        lines << pick({{kMusicResumed, "Apple Music: Paused and Resumed"},
                       {kMusicPaused, "Apple Music: Paused, but failed to resume"},
                       {kMusicPauseFailed, "Apple Music: Failed to Pause"}},
                      "Apple Music: Either not open, not playing or an error.");
    // These lines appear only when a bit of theirs is set; background tasks with only the chosen
    // bit report a failure to set.
    lines << pick({{kSleepScriptRan, "Sleep Script: Successfully Ran"}, {kSleepScriptProblem, "Sleep Script: Encountered a problem"}},
                  nullptr)
          << pick({{kWakeScriptRan, "Wake Script: Successfully Ran"}, {kWakeScriptProblem, "Wake Script: Encountered a problem"}},
                  nullptr)
          << pick({{kBackgroundTasksReverted, "Delay Background Tasks: Set for Sleep and reverted."},
                   {kBackgroundTasksDelayed, "Delay Background Tasks: Set for sleep, failed to revert."},
                   {kBackgroundTasksChosen, "Delay Background Tasks: Failed to set for sleep."}},
                  nullptr);
    // Drops the null texts, so optional lines leave no blank line.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}
