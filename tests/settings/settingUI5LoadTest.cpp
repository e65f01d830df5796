/*
 * Checks what the power settings editor does once it is created through fw::Window::create on a
 * fake Mac. The areas are the power source it opens on, one working copy of the preferences per
 * source plus its own options, source switching with its optional slide, the stored scripts list,
 * and the OS version gates on the music and smart power nap controls. A first test pins the
 * English captions. The settingUI5Loading fixture prepares the fake Mac, the stored defaults and
 * the music player for each test, and its destructor undoes them and deletes any editor a test
 * left alive. Most tests set fake state or stored options before calling open().
 */
#include "settings/settingUI5.h"
#include "settingUI5Scope.h"

#include "bridge/AppKit.h"
#include "bridge/Foundation.h"
#include "bridge/nsCollections.h"
#include "bridge/nsValues.h"
#include "controls/animation/KLControlAnimator.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "fw/ui/Canvas.h"
#include "fw/UserDefaults.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/SegmentedButton.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "platform/FakeMac.h"
#include "platform/MusicPlayer.h"
#include "support/LogLines.h"
#include "tracking/actions/Wakegate.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Each caption function takes a language code. For an empty code and for "de" alike it must return
// the English text, so adding a translation for either would fail here.
TEST(settingUI5Texts, EnglishDefaults)
{
    struct Case {
        // All caption keys share the signature QString(const QString&), so a plain function
        // pointer holds any of them.
        QString (*text)(const QString&);
        const char* expected;
    };
    const Case cases[] = {
        {settingUI5::kCaptionDisableWifiduringsleep, "Disable Wi-Fi during sleep"},
        {settingUI5::kCaptionDisableBluetoothDuringSleep, "Disable Bluetooth during sleep"},
        {settingUI5::kCaptionPauseAppleMusic, "Pause \xEF\xA3\xBF Music during sleep"},
        {settingUI5::kCaptionPreventsSleep, "This Mac won't fall asleep"},
        {settingUI5::kCaptionBreaksFindMy, "Stops \"Find My Mac\" working"},
        {settingUI5::kAuthorizeCaption, "Authorize"},
        {settingUI5::kWakeForMaintenanceDescriptionLong,
         "When enabled, this Mac will wake once an hour to back up using Time Machine, check email, calendar, "
         "photos and other iCloud operations."},
        {settingUI5::kCaptionPowerAdaptor, "Power Adaptor"},
        {settingUI5::kCaptionBattery, "Battery"},
        {settingUI5::kDisplaySleepInfoDefault, "Values less than 1 will prevent the display and Mac from falling asleep."},
        {settingUI5::kToolTipOptionDisabledAsTheMacOSSuggestsThisOptionMayNotBeAvailableOnThisMacOrForThisPowerSource,
         "Option disabled as the macOS suggests this option may not be available on this Mac or for this power source"},
        {settingUI5::kMusicIntegrationRequires1015OrNewer, "\xEF\xA3\xBF Music control requires 10.15 or newer"},
        {settingUI5::kChangeListEntry, "<status/> \"<keyLabel/>\" on <source/>"},
        {settingUI5::kCaptionEnabled, "Enabled"},
        {settingUI5::kCaptionDisabled, "Disabled"},
        {settingUI5::kResettingThePowerManagmentSettingsRequiresAnApprovalByYouTheCustomer,
         "Resetting the power management settings requires an approval by you the customer."},
        {settingUI5::kUnableToResetPowerManagmentSettings, "Unable to reset Power Management settings"},
        {settingUI5::kSettingsRevertToDefaults, "Settings revert to defaults"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Some expected strings carry escaped UTF-8 bytes, so they are converted with fromUtf8
        // before comparing.
        EXPECT_EQ(c.text(QString()), QString::fromUtf8(c.expected));
        EXPECT_EQ(c.text(QStringLiteral("de")), QString::fromUtf8(c.expected));
    }
}

// An editor on a fake Mac running macOS 13 (no power-nap flag tool is asked), with
// scripted dialogs and Music of the test's own; no animation unless a test turns it on.
class settingUI5Loading : public ::testing::Test {
protected:
    // The body runs after every member, the fake Mac included, is constructed, so mac.state() can
    // be written here.
    settingUI5Loading()
    {
        Foundation::init();
        AppKit::init();
        // The sleep actions' choices live in the standard defaults of the test's home.
        fw::UserDefaults::standardUserDefaults().removePersistentDomain();
        // Tests that need another version overwrite this key before calling open().
        mac.state().setValue({"system", "productVersion"}, QStringLiteral("13.6.1"));
        // Installs the fixture's own player; the destructor removes it again before the member is
        // destroyed.
        platform::setMusicPlayerOverride(&music);
    }
    // Undoes the constructor. The editor goes first, while the music override is still in place.
    ~settingUI5Loading() override
    {
        // editor is a QPointer, which becomes null once a test has deleted the window, so this
        // delete runs only for an editor still alive.
        if (editor)
            delete editor.data();
        platform::setMusicPlayerOverride(nullptr);
        fw::UserDefaults::standardUserDefaults().removePersistentDomain();
        // Resets the flag that DetailedLoggingNamesTheBatteryWifiChoice turns on.
        KIV::useDetailedLogging = false;
    }

    // Keeps the new window in the QPointer for the destructor. Tests that open repeatedly delete
    // each editor before calling open() again.
    settingUI5& open()
    {
        editor = fw::Window::create<settingUI5>();
        return *editor;
    }

    // Precondition: the wrapper's handle holds a dictionary; the cast result is dereferenced
    // directly.
    static ns::Dictionary& dictionaryOf(const std::shared_ptr<OSObject>& wrapper)
    {
        return *ns::cast<ns::Dictionary>(wrapper->Handle());
    }
    // Reads an entry as a 64-bit integer. The key must be present and must hold a number.
    static qint64 integerOf(const ns::Dictionary& dictionary, const char* key)
    {
        return ns::cast<ns::Number>(dictionary.valueForKey(QString::fromLatin1(key)))->longLongValue();
    }
    // Writes one preference of one power source into the fake Mac's pmPreferences tree, the same
    // tree that tests below remove parts of.
    void setPreference(const char* source, const char* key, const QJsonValue& value)
    {
        mac.state().setValue({"pmPreferences", QString::fromLatin1(source), QString::fromLatin1(key)}, value);
    }

    platform::FakeMac mac;
    settingUI5Scope scope;
    // Declared after scope, so the reference binds to an application member that already exists.
    settingUI5TestApplication& application = scope.application;
    fw::ScriptedDialogs dialogs;
    platform::MemoryMusicPlayer music;
    // Null until open(), and null again after the window is deleted.
    QPointer<settingUI5> editor;
};

TEST_F(settingUI5Loading, OpensOnTheSourceThatPowersTheMac)
{
    struct Case {
        const char* source;
        int segment;
        const char* minutes;  // the source's display sleep
    };
    // AC Power must select segment 0 and Battery Power segment 1; 10 and 2 are the display sleep
    // minutes the field should show for each source.
    const Case cases[] = {{"AC Power", 0, "10"}, {"Battery Power", 1, "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        mac.state().setPowerSourceState(QString::fromLatin1(c.source));
        settingUI5& window = open();

        // The default fake Mac has a battery, so the battery options are shown whichever source
        // powers it.
        EXPECT_TRUE(window.showBatteryOptions);
        EXPECT_EQ(window.lastSelectedSegment, c.segment);
        EXPECT_EQ(window.sourceSelector().SegmentAt(c.segment).selected, true);
        EXPECT_EQ(window.sourceSelector().SegmentAt(1 - c.segment).selected, false);
        EXPECT_FALSE(window.sourceSelector().isHidden());
        // currentSettings is the same shared_ptr as the opened source's working copy, not a copy
        // of it.
        EXPECT_EQ(window.currentSettings, c.segment == 0 ? window.currentChargerSettings : window.currentBatterySettings);
        EXPECT_EQ(window.displaySleepTimer().text(), QString::fromLatin1(c.minutes));
        // 755 is the full form height; compare 719 when the battery options are hidden.
        EXPECT_EQ(window.height(), 755);

        // Pressing the segment on screen changes nothing.
        window.displaySleepTimer().setText(QStringLiteral("44"));
        // Calling the handler with the segment already selected returns without reloading: the
        // typed 44 stays and lastSelectedSegment is unchanged.
        window.sourceSelector_Pressed(window.sourceSelector(), c.segment);
        EXPECT_EQ(window.displaySleepTimer().text(), QStringLiteral("44"));
        EXPECT_EQ(window.lastSelectedSegment, c.segment);
        // Deleting nulls the QPointer, so the next case's open() starts a fresh editor and the
        // destructor skips it.
        delete editor.data();
    }
}

TEST_F(settingUI5Loading, MacWithoutBatteryShowsOnlyThePowerAdapter)
{
    // The battery is removed from the application, the fake Mac and its preferences alike. Stored
    // battery options remain, yet no battery copy is built from them.
    application.battery = false;
    mac.state().removeBattery();
    mac.state().setValue({"pmPreferences"}, platform::MacState::defaultPmPreferences(false));
    dozoveDararOdazuvazod::setBatteryOptions(128);
    settingUI5& window = open();

    EXPECT_FALSE(window.showBatteryOptions);
    // Without the selector the window shrinks from 755 to 719. The holder moves up by the same 36
    // points, from its form Top of 56 to 20.
    EXPECT_EQ(window.height(), 719);
    EXPECT_EQ(window.minimumHeight(), 719);
    EXPECT_EQ(window.maximumHeight(), 719);
    EXPECT_EQ(window.controlHolder().Top(), 20);
    EXPECT_TRUE(window.sourceSelector().isHidden());
    EXPECT_FALSE(window.currentBatterySettings);
    EXPECT_EQ(window.currentSettings, window.currentChargerSettings);
    EXPECT_EQ(window.lastSelectedSegment, 0);

    // Nothing marks the hidden selector, whatever the settings keep awake.
    const QString adapterTitle = window.sourceSelector().SegmentAt(0).caption;
    window.displaySleepTimer().setText(QStringLiteral("0"));
    EXPECT_EQ(window.sourceSelector().SegmentAt(0).caption, adapterTitle);
}

// Missing or empty information falls back to AC Power quietly. An entry without a state, or with a
// number as its state, falls back with a log line. A text state is used as given, and a list gives
// its first element.
TEST_F(settingUI5Loading, CurrentPowerSourceFallsBackToThePowerAdapter)
{
    struct Case {
        const char* name;
        std::optional<QJsonValue> sources;  // nullopt: no power-source information
        const char* expected;
        const char* logLine;  // empty when nothing is logged
    };
    // Wraps a state value in a list holding one power source entry.
    const auto withState = [](const QJsonValue& state) {
        return QJsonValue(QJsonArray{QJsonObject{{"Power Source State", state}}});
    };
    const Case cases[] = {
        {"no information", std::nullopt, "AC Power", ""},
        {"no source", QJsonArray{}, "AC Power", ""},
        {"no state", QJsonArray{QJsonObject{{"Current Capacity", 50}}}, "AC Power",
         "settingUI5.currentPowerSource No result for \"Power Source State\""},
        {"text", withState(QStringLiteral("Battery Power")), "Battery Power", ""},
        {"list", withState(QJsonArray{QStringLiteral("Battery Power"), QStringLiteral("AC Power")}), "Battery Power",
         ""},
        {"number", withState(7), "AC Power", "settingUI5.currentPowerSource powerSource: 7"},
    };
    // One editor serves every case, because currentPowerSource reads the fake Mac afresh on each
    // call.
    settingUI5& window = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // nullopt removes the key altogether. Like an empty list, it answers AC Power without a
        // log line.
        if (c.sources)
            mac.state().setValue({"powerSources"}, *c.sources);
        else
            mac.state().remove({"powerSources"});
        // Created per case, so only the lines logged by this call are compared.
        LogLines log;
        EXPECT_EQ(window.currentPowerSource(), QString::fromLatin1(c.expected));
        // An empty logLine expects no line at all.
        EXPECT_EQ(log.lines(), *c.logLine ? QStringList{QString::fromLatin1(c.logLine)} : QStringList{});
    }
}

TEST_F(settingUI5Loading, WorkingCopiesHoldThePreferencesAndTheOwnOptions)
{
    // The two sources get option masks with no bit in common. All four expected flags differ
    // between the sources, so a copy built from the other source's options would fail.
    dozoveDararOdazuvazod::setPowerAdaptorOptions(128 | 1024 | 16);
    dozoveDararOdazuvazod::setBatteryOptions(8 | 0x40000);
    settingUI5& window = open();

    // originalSettings holds the preferences as loaded, keyed by source name; each working copy is
    // compared with its source's entry.
    const ns::Dictionary& original = dictionaryOf(window.originalSettings);
    struct Case {
        const char* source;
        const std::shared_ptr<OSObject>& copy;
        bool wifi, bluetooth, music, delay;
    };
    const Case cases[] = {
        {"AC Power", window.currentChargerSettings, true, false, true, false},
        {"Battery Power", window.currentBatterySettings, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const ns::Dictionary& copy = dictionaryOf(c.copy);
        const auto* loaded = ns::cast<ns::Dictionary>(original.valueForKey(QString::fromLatin1(c.source)));
        ASSERT_TRUE(loaded);
        // Exactly four keys are added, the four RUV_ options below; the count holds only if none
        // of them already appears among the loaded preferences.
        EXPECT_EQ(copy.count(), loaded->count() + 4);
        // Every loaded preference reaches the copy with an equal value.
        for (const ns::Dictionary::Entry& entry : loaded->entries())
            EXPECT_TRUE(copy.objectForKey(entry.key.get())->isEqual(entry.value.get()));
        const std::pair<const char*, bool> own[] = {{"RUV_SleepWiFi", c.wifi},
                                                   {"RUV_SleepBlueTooth", c.bluetooth},
                                                   {"RUV_SleepAppleMusic", c.music},
                                                   {"RUV_BackgroundTaskDelay", c.delay}};
        for (const auto& [key, on] : own) {
            const auto* value = ns::cast<ns::Number>(copy.valueForKey(QString::fromLatin1(key)));
            ASSERT_TRUE(value) << key;
            // The own options must be stored as booleans, not as numbers holding 0 or 1.
            EXPECT_TRUE(value->isBoolean()) << key;
            EXPECT_EQ(value->boolValue(), on) << key;
        }
    }
}

TEST_F(settingUI5Loading, MissingPreferencesLeaveOnlyTheOwnOptions)
{
    // Without the adapter's preferences, its copy holds just the four own options.
    mac.state().remove({"pmPreferences", "AC Power"});
    settingUI5& window = open();
    EXPECT_EQ(dictionaryOf(window.currentChargerSettings).count(), 4);
    EXPECT_TRUE(dictionaryOf(window.currentChargerSettings).valueForKey(QStringLiteral("RUV_SleepWiFi")));

    // With every preference removed, reloading an open editor leaves originalSettings with a null
    // handle. Both copies are still built, each from the four own options alone.
    mac.state().remove({"pmPreferences"});
    window.loadPowerSettings();
    EXPECT_EQ(window.originalSettings->Handle(), nullptr);
    EXPECT_EQ(dictionaryOf(window.currentChargerSettings).count(), 4);
    EXPECT_EQ(dictionaryOf(window.currentBatterySettings).count(), 4);
}

TEST_F(settingUI5Loading, DetailedLoggingNamesTheBatteryWifiChoice)
{
    KIV::useDetailedLogging = true;
    dozoveDararOdazuvazod::setBatteryOptions(128);
    settingUI5& window = open();
    // Created after open(), so only the explicit reload's lines are compared, and that one line
    // must be all there is.
    LogLines log;
    window.loadPowerSettings();
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("settingUI5.loadPowerSettings RUV_SleepWiFi: true")});
}

TEST_F(settingUI5Loading, SwitchingSourcesKeepsEditsAndLeavesTheLoadedCopies)
{
    settingUI5& window = open();
    // Snapshots of both copies as loaded, to show later whether switching alone wrote anything
    // into them.
    const ns::Ref<ns::Object> chargerAsLoaded = dictionaryOf(window.currentChargerSettings).copy();
    const ns::Ref<ns::Object> batteryAsLoaded = dictionaryOf(window.currentBatterySettings).copy();

    // press goes through the segmented control itself, unlike the direct handler call in
    // OpensOnTheSourceThatPowersTheMac.
    window.sourceSelector().press(1);
    EXPECT_EQ(window.lastSelectedSegment, 1);
    EXPECT_EQ(window.currentSettings, window.currentBatterySettings);
    EXPECT_EQ(window.displaySleepTimer().text(), QStringLiteral("2"));
    window.sourceSelector().press(0);
    // Switching there and back without edits leaves both copies equal to their snapshots.
    EXPECT_TRUE(dictionaryOf(window.currentChargerSettings).isEqual(chargerAsLoaded.get()));
    EXPECT_TRUE(dictionaryOf(window.currentBatterySettings).isEqual(batteryAsLoaded.get()));

    // An edit on the battery stays there through two more switches; the adapter keeps its own.
    window.sourceSelector().press(1);
    // sleepValue(8) is the form's Wake On LAN row; the same box serves both sources.
    settingUI5Controls::sleepValue& wakeOnLan = *window.sleepValue(8);
    EXPECT_FALSE(wakeOnLan.Value());
    wakeOnLan.setValue(true);
    // A change to the box is written into the current source's copy straight away, as 1.
    EXPECT_EQ(integerOf(dictionaryOf(window.currentBatterySettings), "Wake On LAN"), 1);
    window.sourceSelector().press(0);
    EXPECT_TRUE(wakeOnLan.Value());  // the adapter's own value, 1
    window.sourceSelector().press(1);
    EXPECT_TRUE(wakeOnLan.Value());
    // Only the battery copy differs from its snapshot; the adapter copy never saw the edit.
    EXPECT_TRUE(dictionaryOf(window.currentChargerSettings).isEqual(chargerAsLoaded.get()));
    EXPECT_FALSE(dictionaryOf(window.currentBatterySettings).isEqual(batteryAsLoaded.get()));
}

// The slide needs both conditions: the desktop setting not set to false, and animation not
// disabled for this application in the defaults.
TEST_F(settingUI5Loading, SourceSwitchSlidesOnlyWhenAnimationsAreUsed)
{
    struct Case {
        const char* name;
        std::optional<bool> desktopAnimations;
        bool disabledForThisApplication;
        bool slides;
    };
    const Case cases[] = {
        {"reduce motion", false, false, false},
        {"disabled for the application", std::nullopt, true, false},
        {"animated", std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // nullopt leaves the desktop setting unset, and the third case shows that this counts as
        // animations on.
        KIV::DesktopSettings::instance().setAnimationsEnabled(c.desktopAnimations);
        fw::UserDefaults::standardUserDefaults().setBool(c.disabledForThisApplication,
                                                         QStringLiteral("animationDisabledForThisApplication"));
        settingUI5& window = open();
        // Geometry and queue size before the press, so the still cases can show that nothing moved
        // or was queued.
        const QRect snapshotBefore = window.contentCacheCanvas1().geometry();
        const size_t queuedBefore = KLControlAnimator::queuedAnimations().size();

        window.sourceSelector().press(1);

        EXPECT_EQ(window.lastSelectedSegment, 1);
        EXPECT_EQ(window.displaySleepTimer().text(), QStringLiteral("2"));
        if (c.slides) {
            // The picture of the old controls is taken at the holder's size, so it covers exactly
            // what slides out.
            EXPECT_TRUE(window.contentCacheCanvas1().cachedImage());
            EXPECT_EQ(window.contentCacheCanvas1().Width(), window.controlHolder().Width());
            EXPECT_EQ(window.contentCacheCanvas1().Height(), window.controlHolder().Height());
            ASSERT_EQ(KLControlAnimator::queuedAnimations().size(), queuedBefore + 1);
            const KLControlAnimator::AnimationGroup& slide = KLControlAnimator::queuedAnimations().back();
            EXPECT_EQ(slide.identifier, QStringLiteral("settingUI5.sourceSelector.Pressed"));
            ASSERT_EQ(slide.items.size(), 2u);
            // The new controls come in from the right, the picture of the old ones leaves to the left.
            EXPECT_EQ(slide.items[1].settings.fromFrame.origin.x, 660);
            EXPECT_EQ(slide.items[1].settings.toFrame.origin.x, 0);
            EXPECT_EQ(slide.items[0].settings.fromFrame.origin.x, 0);
            EXPECT_EQ(slide.items[0].settings.toFrame.origin.x, -660);
        } else {
            EXPECT_FALSE(window.contentCacheCanvas1().cachedImage());
            EXPECT_EQ(window.contentCacheCanvas1().geometry(), snapshotBefore);
            // Without a slide the holder stays at its left edge.
            EXPECT_EQ(window.controlHolder().Left(), 0);
            EXPECT_EQ(KLControlAnimator::queuedAnimations().size(), queuedBefore);
        }
        delete editor.data();
    }
}

// The editor keeps its own mutable copy of the stored scripts list. Opening and closing with
// nothing stored stores nothing. A stored value of the wrong kind gives an empty copy and a log
// line, and edits to the copy leave the stored list untouched.
TEST_F(settingUI5Loading, ScriptChoicesAreAWorkingCopyOwnedByTheEditor)
{
    {
        settingUI5& window = open();
        ASSERT_TRUE(window.currentScriptData);
        EXPECT_EQ(window.currentScriptData->count(), 0);
        window.close();
        delete editor.data();
        // Opening and closing without stored scripts leaves no list stored.
        EXPECT_FALSE(dozoveDararOdazuvazod::scriptsList());
    }

    {
        // A stored list of another kind is no script choice: the editor starts empty.
        fw::UserDefaults::standardUserDefaults().setString(QStringLiteral("/home/u/sleep.sh"),
                                                           QStringLiteral("dozoveDararOdazuvazod.scriptsList"));
        // Created before open(), since the complaint about the stored value is logged while
        // opening.
        LogLines log;
        settingUI5& window = open();
        ASSERT_TRUE(window.currentScriptData);
        EXPECT_EQ(window.currentScriptData->count(), 0);
        EXPECT_TRUE(log.lines().contains(
            QStringLiteral("settingUI5.Open the stored scripts list is not a NSDictionary: /home/u/sleep.sh")));
        delete editor.data();
    }

    // One stored entry under onACSleep, holding a path, is enough to compare the copy with the
    // stored list.
    const auto entry = ns::make<ns::MutableDictionary>();
    entry->setObject(ns::String::withString(QStringLiteral("/home/u/sleep.sh")).get(), QStringLiteral("path"));
    const auto stored = ns::make<ns::MutableDictionary>();
    stored->setObject(entry.get(), QStringLiteral("onACSleep"));
    dozoveDararOdazuvazod::setScriptsList(stored.get());

    settingUI5& window = open();
    const ns::Ref<ns::MutableDictionary> scripts = window.currentScriptData;
    ASSERT_TRUE(scripts);
    EXPECT_TRUE(scripts->isEqual(dozoveDararOdazuvazod::scriptsList().get()));
    scripts->removeObjectForKey(QStringLiteral("onACSleep"));
    // The stored list keeps its one entry, so the working copy is a separate dictionary from the
    // stored one.
    EXPECT_EQ(ns::cast<ns::Dictionary>(dozoveDararOdazuvazod::scriptsList().get())->count(), 1);

    // Closing gives the editor's reference up.
    window.close();
    // After close only the test's own Ref still holds the copy, so close is where the editor
    // releases it.
    EXPECT_EQ(scripts->retainCount(), 1);
    delete editor.data();
}

// Below 10.15 the authorize button is disabled and the box shows the requirement caption instead
// of its own. On either version, the box is enabled only when an authorisation is stored.
TEST_F(settingUI5Loading, MusicControlNeedsMacOS1015)
{
    struct Case {
        const char* version;
        bool authorized;
        bool buttonEnabled;
        bool boxEnabled;
        bool requiresCaption;
    };
    const Case cases[] = {
        {"10.14.6", true, false, true, true},  // a stored authorisation enables the box again
        {"10.14.6", false, false, false, true},
        {"13.6.1", true, true, true, false},
        {"13.6.1", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.authorized ? " authorized" : ""));
        mac.state().setValue({"system", "productVersion"}, QString::fromLatin1(c.version));
        dozoveDararOdazuvazod::setAppleMusicHasAuthorization(c.authorized);
        settingUI5& window = open();
        EXPECT_EQ(window.button_appleMusicAuthorize().isEnabled(), c.buttonEnabled);
        EXPECT_EQ(window.sleepValue(2)->isEnabled(), c.boxEnabled);
        EXPECT_EQ(window.sleepValue(2)->text(),
                  c.requiresCaption ? settingUI5::kMusicIntegrationRequires1015OrNewer()
                                    : settingUI5::kCaptionPauseAppleMusic());
        delete editor.data();
    }
}

// On macOS 13 the requirement label stays visible, and the box is disabled with the form's
// description. On 14 without the tool, the label hides, the box stays disabled and the description
// shows the loader's error.
TEST_F(settingUI5Loading, SmartPowerNapNeedsMacOS14AndItsTool)
{
    {
        SCOPED_TRACE("macOS 13");
        settingUI5& window = open();
        const QString formText = window.smartPowerNapDescription().text();
        EXPECT_FALSE(window.WKGT);
        EXPECT_FALSE(window.smartPowerNapRequires().isHidden());
        EXPECT_FALSE(window.smartPowerNap().isEnabled());
        EXPECT_EQ(window.smartPowerNapDescription().text(), formText);
        delete editor.data();
    }
    {
        SCOPED_TRACE("macOS 14 without the tool");
        mac.state().setValue({"system", "productVersion"}, QStringLiteral("14.5"));
        QString expectedError;
        // Loads the settings directly to get the error text the description should show; without
        // the tool, loading must fail.
        ASSERT_FALSE(Wakegate::loadSettings(expectedError));
        // This editor is not deleted in the block; the fixture's destructor does it.
        settingUI5& window = open();
        EXPECT_FALSE(window.WKGT);
        EXPECT_TRUE(window.smartPowerNapRequires().isHidden());
        EXPECT_FALSE(window.smartPowerNap().isEnabled());
        EXPECT_EQ(window.smartPowerNapDescription().text(), expectedError);
        EXPECT_FALSE(expectedError.isEmpty());
    }
}

}
