#include "settings/settingUI5.h"
#include "settingUI5Scope.h"

#include "bridge/AppKit.h"
#include "bridge/Foundation.h"
#include "bridge/nsCollections.h"
#include "bridge/nsValues.h"
#include "fw/UserDefaults.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/SegmentedButton.h"
#include "kit/ui/KIVAppearance.h"
#include "platform/FakeMac.h"
#include "platform/MusicPlayer.h"
#include "support/LogLines.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

const QString kDisplayTestMark = QStringLiteral(" \u26A0\uFE0F");
// The display-sleep info text the minutes test expects whenever the stored minutes come out below
// 1, for example "0", "0.5" and "many" (all stored as 0) and "-3".
const QString kDisplayTestSleepWarning = QStringLiteral("This Mac won't fall asleep, as the duration is set to 0.");

// Music whose permission check answers the code the test gives.
class displayTestMusic : public platform::MusicPlayer {
public:
    // Counts the calls and always reports Paused. Its return code, like those of pause and play,
    // is the single answer field, so one integer decides how every music call turns out.
    int playerState(State& state) override
    {
        ++asked;
        state = State::Paused;
        return answer;
    }
    int pause() override { return answer; }
    int play() override { return answer; }
    // 0, the initial value, lets the music calls succeed. The negative codes in the permission
    // test select the different error explanations.
    int answer = 0;
    // Counts playerState calls only; pause and play leave it alone.
    int asked = 0;
};

// An editor on a fake Mac running macOS 13 on the power adapter, with scripted dialogs
// and Music whose permission the test chooses (given at first).
class settingUI5Showing : public ::testing::Test {
protected:
    // Everything is prepared in the constructor, after the members have been built, so the
    // override can point at the already constructed music member. The stored defaults are wiped
    // first, so no choice left by an earlier test can tick a box.
    settingUI5Showing()
    {
        Foundation::init();
        AppKit::init();
        // The sleep actions' choices live in the standard defaults of the test's home.
        fw::UserDefaults::standardUserDefaults().removePersistentDomain();
        // The fake Mac reports macOS 13.6.1 to the editor; the fixture's comment above calls this
        // macOS 13.
        mac.state().setValue({"system", "productVersion"}, QStringLiteral("13.6.1"));
        platform::setMusicPlayerOverride(&music);
        dozoveDararOdazuvazod::setAppleMusicHasAuthorization(true);
    }
    // The QPointer turns null when a test has already deleted the editor with delete
    // editor.data(), so the window is never deleted twice. The music override is cleared here
    // because the music member is destroyed only after this body has run.
    ~settingUI5Showing() override
    {
        if (editor)
            delete editor.data();
        platform::setMusicPlayerOverride(nullptr);
        fw::UserDefaults::standardUserDefaults().removePersistentDomain();
    }

    // Each call replaces the tracked editor without deleting the earlier one. Tests that open
    // inside a loop therefore delete editor.data() at the end of each case.
    settingUI5& open()
    {
        editor = fw::Window::create<settingUI5>();
        return *editor;
    }
    // Writes pmPreferences/<source>/<key> into the fake Mac's state, with a source such as "AC
    // Power" or "Battery Power". Tests call it, or remove a key, before open().
    void setPreference(const char* source, const char* key, const QJsonValue& value)
    {
        mac.state().setValue({"pmPreferences", QString::fromLatin1(source), QString::fromLatin1(key)}, value);
    }
    static ns::Dictionary& dictionaryOf(const std::shared_ptr<OSObject>& wrapper)
    {
        // Dereferences the cast result, so the wrapper's handle is expected to be a dictionary.
        return *ns::cast<ns::Dictionary>(wrapper->Handle());
    }
    // The stored value as an integer; -99 when the key is missing.
    static qint64 storedValue(const std::shared_ptr<OSObject>& wrapper, const QString& key)
    {
        // A present value that is not a number also fails the cast and yields -99.
        const auto* number = ns::cast<ns::Number>(dictionaryOf(wrapper).valueForKey(key));
        return number ? number->longLongValue() : -99;
    }
    // isDisabled is written only when a value is given, so std::nullopt produces an entry with no
    // such key. The scripts test expects that entry to show ticked, just like false.
    static ns::Ref<ns::MutableDictionary> scriptEntry(const QString& path, std::optional<bool> disabled)
    {
        auto entry = ns::make<ns::MutableDictionary>();
        entry->setObject(ns::String::withString(path).get(), QStringLiteral("path"));
        if (disabled)
            entry->setObject(ns::Number::withBool(*disabled).get(), QStringLiteral("isDisabled"));
        return entry;
    }

    platform::FakeMac mac;
    settingUI5Scope scope;
    // A reference into the scope's application. Tests set its apiCheckResults and battery fields
    // before open() so the new editor sees them.
    settingUI5TestApplication& application = scope.application;
    fw::ScriptedDialogs dialogs;
    displayTestMusic music;
    // A QPointer, so a deletion made inside a test is seen by the destructor.
    QPointer<settingUI5> editor;
};

TEST_F(settingUI5Showing, BoxesFollowTheirKeys)
{
    // A system sleep timer of 0 is expected to tick box 3, the box whose tick means "stays awake".
    // The other boxes tick when their key is nonzero.
    setPreference("AC Power", "System Sleep Timer", 0);
    setPreference("AC Power", "TTYSPreventSleep", 0);
    setPreference("AC Power", "PrioritizeNetworkReachabilityOverSleep", 1);
    // Removing a key from the adapter's dictionary should leave its box unticked and disabled,
    // with the "may not be available" tooltip. Boxes 7 and 9 cover this.
    mac.state().remove({"pmPreferences", "AC Power", "TCPKeepAlivePref"});
    mac.state().remove({"pmPreferences", "AC Power", "ProximityDarkWake"});
    setPreference("Battery Power", "System Sleep Timer", 15);
    dozoveDararOdazuvazod::setPowerAdaptorOptions(128);
    settingUI5& window = open();

    const QString missing =
        settingUI5::kToolTipOptionDisabledAsTheMacOSSuggestsThisOptionMayNotBeAvailableOnThisMacOrForThisPowerSource();
    struct Case {
        int box;
        const char* tag;
        bool ticked;
        bool enabled;
        bool missingTooltip;
    };
    const Case adapter[] = {
        {0, "RUV_SleepWiFi", true, true, false},
        {1, "RUV_SleepBlueTooth", false, true, false},
        {2, "RUV_SleepAppleMusic", false, true, false},
        {3, "System Sleep Timer", true, true, false},  // 0: stays awake
        {4, "PrioritizeNetworkReachabilityOverSleep", true, true, false},
        {5, "TTYSPreventSleep", false, true, false},
        {6, "DarkWakeBackgroundTasks", true, true, false},
        {7, "TCPKeepAlivePref", false, false, true},
        {8, "Wake On LAN", true, true, false},
        {9, "ProximityDarkWake", false, false, true},
        {10, "Wake On AC Change", false, true, false},
        {11, "RUV_BackgroundTaskDelay", false, true, false},
    };
    for (const Case& c : adapter) {
        SCOPED_TRACE(c.box);
        const settingUI5Controls::sleepValue& box = *window.sleepValue(c.box);
        EXPECT_EQ(box.tag, QString::fromLatin1(c.tag));
        EXPECT_EQ(box.Value(), c.ticked);
        EXPECT_EQ(box.isEnabled(), c.enabled);
        EXPECT_EQ(box.toolTip() == missing, c.missingTooltip);
    }
    // The warnings follow the ticks the display set: Wi-Fi off and the two that keep
    // the Mac awake; the missing keep-alive box is unticked, so its warning shows too.
    for (int label : {0, 1, 2, 3})
        EXPECT_FALSE(window.warningLabel(label)->isHidden()) << label;
    // Icon wells are numbered one above their warning labels: label n pairs with iconWell(n + 1),
    // and iconWell 0 belongs to the display-sleep info. This is why the click test checks
    // c.warning + 1.
    for (int icon : {1, 2, 3, 4})
        EXPECT_FALSE(window.iconWell(icon)->isHidden()) << icon;

    // The battery's dictionary has the keys the adapter lacks.
    window.sourceSelector().press(1);
    EXPECT_FALSE(window.sleepValue(3)->Value());
    EXPECT_TRUE(window.sleepValue(7)->isEnabled());
    EXPECT_TRUE(window.sleepValue(7)->Value());
    EXPECT_TRUE(window.warningLabel(3)->isHidden());
    EXPECT_TRUE(window.warningLabel(1)->isHidden());
    EXPECT_TRUE(window.iconWell(2)->isHidden());
}

TEST_F(settingUI5Showing, CheckResultsAndAuthorizationDecideTheirBoxes)
{
    const QString noFunction = QStringLiteral("Disabled in this version of the macOS, as Apple have removed the function.");
    const QString noFunctionality =
        QStringLiteral("Disabled in this version of the macOS, as Apple have removed functionality.");
    struct Case {
        uint8_t apiCheckResults;
        bool musicAuthorized;
        bool bluetooth, music, delay;
    };
    // The Bluetooth box follows bit value 1 and the delay box follows bit value 2. The music box
    // is enabled only in the cases that also grant authorization.
    const Case cases[] = {{0, false, false, false, false}, {1, true, true, true, false}, {2, false, false, false, true},
                          {3, true, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.apiCheckResults));
        application.apiCheckResults = c.apiCheckResults;
        dozoveDararOdazuvazod::setAppleMusicHasAuthorization(c.musicAuthorized);
        settingUI5& window = open();
        EXPECT_EQ(window.sleepValue(1)->isEnabled(), c.bluetooth);
        EXPECT_EQ(window.sleepValue(2)->isEnabled(), c.music);
        EXPECT_EQ(window.sleepValue(11)->isEnabled(), c.delay);
        // The two removal tooltips differ in their last words, "the function" against
        // "functionality", so the test compares each of them exactly.
        if (!c.bluetooth)
            EXPECT_EQ(window.sleepValue(1)->toolTip(), noFunction);
        if (!c.delay)
            EXPECT_EQ(window.sleepValue(11)->toolTip(), noFunctionality);
        delete editor.data();
    }
}

TEST_F(settingUI5Showing, ClicksStoreIntoTheSourceOnScreen)
{
    settingUI5& window = open();
    struct Case {
        int box;
        bool tick;
        const char* key;
        qint64 stored;
        int warning;  // -1: none
        bool warningShown;
    };
    const Case cases[] = {
        {3, false, "System Sleep Timer", 1, 1, false}, {3, true, "System Sleep Timer", 0, 1, true},
        {0, true, "RUV_SleepWiFi", 1, 0, true},         {0, false, "RUV_SleepWiFi", 0, 0, false},
        {7, false, "TCPKeepAlivePref", 0, 3, true},     {7, true, "TCPKeepAlivePref", 1, 3, false},
        {4, true, "PrioritizeNetworkReachabilityOverSleep", 1, 2, true},
        {10, true, "Wake On AC Change", 1, -1, false},  {11, true, "RUV_BackgroundTaskDelay", 1, -1, false},
    };
    // A copy of the battery dictionary taken before any click. The final isEqual check proves that
    // the clicks wrote only to the charger dictionary shown on screen.
    const ns::Ref<ns::Object> batteryAsLoaded = dictionaryOf(window.currentBatterySettings).copy();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + (c.tick ? " ticked" : " unticked"));
        settingUI5Controls::sleepValue& box = *window.sleepValue(c.box);
        // The opposite value is set first, so the second setValue is a real change that runs the
        // action. LogLines is created between the two, so it captures only the second action's
        // lines.
        box.setValue(!c.tick);
        LogLines log;
        box.setValue(c.tick);
        // Box 3 stores the inverse of its tick: unticked stores 1 and ticked stores 0. Every other
        // box stores 1 when ticked and 0 when unticked.
        EXPECT_EQ(storedValue(window.currentChargerSettings, QString::fromLatin1(c.key)), c.stored);
        if (c.warning >= 0) {
            EXPECT_EQ(!window.warningLabel(c.warning)->isHidden(), c.warningShown);
            EXPECT_EQ(!window.iconWell(c.warning + 1)->isHidden(), c.warningShown);
        }
        // The logged source is the charger dictionary's handle address written as a decimal
        // number, so the line names the dictionary that received the value.
        const QString source =
            QString::number(quintptr(window.currentChargerSettings->Handle()));
        EXPECT_TRUE(log.lines().contains(QStringLiteral("settingUI5.sleepValue.Action ") + QString::fromLatin1(c.key)
                                         + QStringLiteral(" value: ") + (c.tick ? u'1' : u'0')
                                         + QStringLiteral(" source: ") + source))
            << log.lines().join(u'\n').toStdString();
    }
    EXPECT_TRUE(dictionaryOf(window.currentBatterySettings).isEqual(batteryAsLoaded.get()));
}

TEST_F(settingUI5Showing, MinutesFieldDrivesTheInfoTextAndTheStoredMinutes)
{
    settingUI5& window = open();
    struct Case {
        const char* text;
        bool warning;
        qint64 stored;
    };
    // Parsing keeps the leading whole number: "2.9" gives 2, "45 min" gives 45, and "0.5" gives 0.
    // Text with no leading number, such as "" or "many", also gives 0. A stored -3 shows the
    // warning but no segment mark, because only a stored 0 adds the mark.
    const Case cases[] = {
        {"0", true, 0}, {"1", false, 1}, {"0.5", true, 0}, {"", true, 0}, {"2.9", false, 2},
        {"-3", true, -3}, {"45 min", false, 45}, {"many", true, 0},
        // Beyond what a preference number holds: the largest whole number it can take.
        {"1e30", false, 9223372036854774784LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window.displaySleepTimer().setText(QString::fromLatin1(c.text));
        const settingUI5Controls::infoLabel& info = *window.infoLabel(0);
        EXPECT_EQ(info.text(), c.warning ? kDisplayTestSleepWarning : settingUI5::kDisplaySleepInfoDefault());
        EXPECT_EQ(info.font().bold(), c.warning);
        // Alpha 217 goes with the bold warning and 128 with the ordinary info text.
        EXPECT_EQ(info.palette().color(QPalette::WindowText).alpha(), c.warning ? 217 : 128);
        EXPECT_EQ(!window.iconWell(0)->isHidden(), c.warning);
        EXPECT_EQ(storedValue(window.currentChargerSettings, QStringLiteral("Display Sleep Timer")), c.stored);
        // Only a stored 0 marks the source.
        EXPECT_EQ(window.sourceSelector().SegmentAt(0).caption.endsWith(kDisplayTestMark), c.stored == 0);
    }
}

TEST_F(settingUI5Showing, FormTextMatchingTheSourceStillGetsTheInfoText)
{
    setPreference("AC Power", "Display Sleep Timer", 5);
    settingUI5& window = open();
    // The field already shows the stored 5, yet the editor has still put in the default info text
    // and hidden icon well 0. The info therefore does not depend on the text being edited.
    EXPECT_EQ(window.displaySleepTimer().text(), QStringLiteral("5"));
    EXPECT_EQ(window.infoLabel(0)->text(), settingUI5::kDisplaySleepInfoDefault());
    EXPECT_TRUE(window.iconWell(0)->isHidden());
    EXPECT_EQ(storedValue(window.currentChargerSettings, QStringLiteral("Display Sleep Timer")), 5);
}

TEST_F(settingUI5Showing, SegmentsCarryOneMarkWhileTheirSourceKeepsTheMacAwake)
{
    setPreference("Battery Power", "PrioritizeNetworkReachabilityOverSleep", 1);
    settingUI5& window = open();
    const QString adapter = settingUI5::kCaptionPowerAdaptor();
    const QString battery = settingUI5::kCaptionBattery();
    fw::SegmentedButton& selector = window.sourceSelector();
    EXPECT_EQ(selector.SegmentAt(0).caption, adapter);
    // The battery's nonzero PrioritizeNetworkReachabilityOverSleep marks its segment as soon as
    // the editor opens, before any click.
    EXPECT_EQ(selector.SegmentAt(1).caption, battery + kDisplayTestMark);

    // The mark appears at once on the click. The later explicit updateSelector must not add a
    // second mark, which the equality check would catch.
    window.sleepValue(3)->setValue(true);  // the adapter's system sleep becomes 0
    EXPECT_EQ(selector.SegmentAt(0).caption, adapter + kDisplayTestMark);
    window.updateSelector();
    EXPECT_EQ(selector.SegmentAt(0).caption, adapter + kDisplayTestMark);
    window.sleepValue(3)->setValue(false);
    EXPECT_EQ(selector.SegmentAt(0).caption, adapter);
    window.updateSelector();
    EXPECT_EQ(selector.SegmentAt(0).caption, adapter);
    EXPECT_EQ(selector.SegmentAt(1).caption, battery + kDisplayTestMark);
}

TEST_F(settingUI5Showing, BluetoothOffAsksForAWiredKeyboardOnlyWithoutBattery)
{
    struct Case {
        const char* name;
        bool battery;
        fw::DialogButton answer;
        bool asked;
        bool ticked;
    };
    const Case cases[] = {
        {"desktop, cancelled", false, fw::DialogButton::Cancel, true, false},
        {"desktop, confirmed", false, fw::DialogButton::Action, true, true},
        {"portable", true, fw::DialogButton::Action, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a Mac without a battery is asked about a wired keyboard and mouse. On a portable,
        // the tick goes through with no dialog.
        application.battery = c.battery;
        settingUI5& window = open();
        const size_t before = dialogs.requests().size();
        // The answer is queued before the click, because the click itself raises the dialog.
        // Cancel leaves the box unticked and stores 0.
        if (c.asked)
            dialogs.press(c.answer);
        window.sleepValue(1)->setValue(true);
        ASSERT_EQ(dialogs.requests().size(), before + (c.asked ? 1 : 0));
        if (c.asked) {
            const fw::DialogRequest& asked = dialogs.last();
            EXPECT_EQ(asked.message, QStringLiteral("Please ensure you have a wired keyboard and mouse connected"));
            EXPECT_TRUE(asked.explanation.startsWith(
                QStringLiteral("\"Disable Bluetooth during sleep\" will prevent all Bluetooth devices")));
            EXPECT_EQ(asked.actionCaption, QStringLiteral("Disable Bluetooth during sleep"));
            EXPECT_EQ(asked.cancelCaption, fw::DialogRequest::kCancel);
            EXPECT_EQ(asked.within, &window);
        }
        EXPECT_EQ(window.sleepValue(1)->Value(), c.ticked);
        EXPECT_EQ(storedValue(window.currentChargerSettings, QStringLiteral("RUV_SleepBlueTooth")), c.ticked ? 1 : 0);
        delete editor.data();
    }
}

TEST_F(settingUI5Showing, RefusedMusicPermissionUnticksAndForgetsTheAuthorization)
{
    const QString refused =
        QStringLiteral("Nocturo is Not Authorized to interact with Apple Music. Please open \"System Preferences\", "
                       "select \"Security & Privacy\", select \"Automation\". Under \"");
    struct Case {
        int code;
        QString explanation;  // its start
    };
    const Case cases[] = {
        {-1743, refused},
        {-1742, refused},
        {-600, QStringLiteral("That's weird, according to the system it can't find Apple Music to be able to control it.")},
        {-2700, QStringLiteral("An unknown error occured: -2700")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Authorization is turned back on in each case because the previous case's failure cleared
        // it.
        dozoveDararOdazuvazod::setAppleMusicHasAuthorization(true);
        music.answer = c.code;
        settingUI5& window = open();
        const size_t before = dialogs.requests().size();
        // Every nonzero code is expected to raise one alert, untick the box, store 0 and clear the
        // stored authorization. -1743 and -1742 share the authorization text, -600 has its own
        // text, and any other code appears in an "unknown error" text.
        window.sleepValue(2)->setValue(true);

        ASSERT_EQ(dialogs.requests().size(), before + 1);
        EXPECT_EQ(dialogs.last().message, QStringLiteral("Unable to interact with Apple Music"));
        EXPECT_TRUE(dialogs.last().explanation.startsWith(c.explanation)) << dialogs.last().explanation.toStdString();
        EXPECT_TRUE(dialogs.last().explanation.contains(QStringLiteral("settingUI5.sleepValue.Action")));
        EXPECT_FALSE(window.sleepValue(2)->Value());
        EXPECT_FALSE(dozoveDararOdazuvazod::appleMusicHasAuthorization());
        EXPECT_EQ(storedValue(window.currentChargerSettings, QStringLiteral("RUV_SleepAppleMusic")), 0);

        // Redrawing the settings after the failure disables the music box, because authorization
        // is now off.
        window.displayPowerSettings();
        EXPECT_FALSE(window.sleepValue(2)->isEnabled());
        delete editor.data();
    }

    // Permission given: the tick is stored.
    dozoveDararOdazuvazod::setAppleMusicHasAuthorization(true);
    // Code 0 lets the tick stand, stores 1, and keeps the authorization.
    music.answer = 0;
    settingUI5& window = open();
    window.sleepValue(2)->setValue(true);
    EXPECT_TRUE(window.sleepValue(2)->Value());
    EXPECT_EQ(storedValue(window.currentChargerSettings, QStringLiteral("RUV_SleepAppleMusic")), 1);
    EXPECT_TRUE(dozoveDararOdazuvazod::appleMusicHasAuthorization());
}

TEST_F(settingUI5Showing, ScriptEntriesOfTheSourceOnScreen)
{
    const auto scripts = ns::make<ns::MutableDictionary>();
    scripts->setObject(scriptEntry(QStringLiteral("/home/u/acSleep.sh"), true).get(), QStringLiteral("onACSleep"));
    scripts->setObject(scriptEntry(QStringLiteral("/home/u/acWake.sh"), std::nullopt).get(), QStringLiteral("onACWake"));
    scripts->setObject(scriptEntry(QStringLiteral("/home/u/batterySleep.sh"), false).get(),
                       QStringLiteral("onBatterySleep"));
    // The scripts are installed before open(), so the editor reads them when it is created. Keys
    // are named per source and event, and onBatteryWake is deliberately absent.
    dozoveDararOdazuvazod::setScriptsList(scripts.get());
    settingUI5& window = open();

    struct Case {
        int segment;
        const char* sleepKey;
        const char* sleepPath;
        bool sleepTicked;
        const char* wakeKey;
        const char* wakePath;
        bool wakeTicked;
    };
    const Case cases[] = {
        {0, "onACSleep", "/home/u/acSleep.sh", false, "onACWake", "/home/u/acWake.sh", true},
        {1, "onBatterySleep", "/home/u/batterySleep.sh", true, "onBatteryWake", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        // Switching segments changes which keys the sleep and wake fields and their checkboxes
        // carry in their tags. A missing entry shows an empty path and an unticked box, and an
        // isDisabled of true unticks its box.
        window.sourceSelector().press(c.segment);
        EXPECT_EQ(window.scriptsSleepField().tag.toString(), QString::fromLatin1(c.sleepKey));
        EXPECT_EQ(window.scriptEnabled(0)->tag, QString::fromLatin1(c.sleepKey));
        EXPECT_EQ(window.scriptsSleepField().filePath(), QString::fromLatin1(c.sleepPath));
        EXPECT_EQ(window.scriptEnabled(0)->Value(), c.sleepTicked);
        EXPECT_EQ(window.scriptsWakeField().tag.toString(), QString::fromLatin1(c.wakeKey));
        EXPECT_EQ(window.scriptEnabled(1)->tag, QString::fromLatin1(c.wakeKey));
        EXPECT_EQ(window.scriptsWakeField().filePath(), QString::fromLatin1(c.wakePath));
        EXPECT_EQ(window.scriptEnabled(1)->Value(), c.wakeTicked);
    }
    // Showing the entries leaves the script data equal to the dictionary that was handed in, and
    // no entry is reported as malformed.
    EXPECT_TRUE(window.currentScriptData->isEqual(scripts.get()));
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(settingUI5Showing, MalformedScriptEntriesAreReportedAndLeftEmpty)
{
    settingUI5& window = open();
    auto badPath = ns::make<ns::MutableDictionary>();
    badPath->setObject(ns::Number::withInteger(7).get(), QStringLiteral("path"));
    // onACSleep gets a bare string in place of a dictionary, and onACWake gets a dictionary whose
    // path is a number. displayPowerSettings must then report both, in key order.
    window.currentScriptData->setObject(ns::String::withString(QStringLiteral("/home/u/x.sh")).get(),
                                        QStringLiteral("onACSleep"));
    window.currentScriptData->setObject(badPath.get(), QStringLiteral("onACWake"));
    window.displayPowerSettings();

    ASSERT_EQ(dialogs.requests().size(), 2u);
    // Each message names the key, or key.path, and the expected type. The explanation starts with
    // the offending value's text, followed by the method name, and the affected field is left
    // empty and unticked.
    EXPECT_EQ(dialogs.requests()[0].message, QStringLiteral("\"onACSleep\" is not a NSDictionary"));
    EXPECT_TRUE(dialogs.requests()[0].explanation.startsWith(QStringLiteral("/home/u/x.sh\nsettingUI5.displayPowerSettings")));
    EXPECT_EQ(dialogs.requests()[1].message, QStringLiteral("\"onACWake.path\" is not a NSString"));
    EXPECT_TRUE(dialogs.requests()[1].explanation.startsWith(QStringLiteral("7\nsettingUI5.displayPowerSettings")));
    EXPECT_TRUE(window.scriptsSleepField().filePath().isEmpty());
    EXPECT_FALSE(window.scriptEnabled(0)->Value());
    EXPECT_TRUE(window.scriptsWakeField().filePath().isEmpty());
    EXPECT_FALSE(window.scriptEnabled(1)->Value());
}

}
