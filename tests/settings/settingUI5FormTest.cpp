// The power settings editor's form: every control where the user expects it, with its
// texts, its initial state, its place in the tab order and its parent; the arrays with
// their gaps; the window's fixed size.
#include "settings/settingUI5.h"

#include "controls/dressing/contentCacheCanvas.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/SegmentedButton.h"
#include "settingUI5Scope.h"
#include "tracking/recordedsettings/settingsText.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>

namespace {

// The text a control shows as its caption, text or placeholder.
QString formTextOf(QWidget& widget)
{
    // Tries the control kinds one after another and returns the first match. A KLFileSelector
    // answers with its placeholder, so an empty selector still yields its hint text. Any other
    // kind yields an empty string, which is what a row's `none` expects.
    if (auto* label = dynamic_cast<fw::Label*>(&widget))
        return label->text();
    if (auto* box = dynamic_cast<fw::CheckBox*>(&widget))
        return box->text();
    if (auto* button = dynamic_cast<fw::PushButton*>(&widget))
        return button->text();
    if (auto* field = dynamic_cast<fw::TextField*>(&widget))
        return field->text();
    if (auto* selector = dynamic_cast<KLFileSelector*>(&widget))
        return selector->placeholder;
    return {};
}

// -1 for a control that is no check box.
int formCheckStateOf(QWidget& widget)
{
    // The check state goes through int so it fits FormCase::checked: an unchecked box gives 0 and
    // a checked one 1, so the -1 for other kinds can never collide with either.
    auto* box = dynamic_cast<fw::CheckBox*>(&widget);
    return box ? int(box->Value()) : -1;
}

// One expected row per control of the form. The loop in EveryControlStandsWhereTheFormPutsIt
// checks each field against the live widget, so a row must change together with any change to the
// form's design.
struct FormCase {
    QWidget* widget;
    std::type_index type;
    // Compared with the widget's objectName, which is the bare member name; array members share it
    // and are told apart by index.
    const char* name;
    qint64 index;  // -1: a single control
    // True when the parent is controlHolder, false when it is the editor window itself. The seven
    // window-level rows are the holder, the source selector, the four bottom buttons and
    // contentCacheCanvas1.
    bool onHolder;
    QRect bounds;  // window coordinates
    // Read from the TabIndex property and numbered per parent. The window's own controls run 0 to
    // 6, while the holder's controls start again at 0 and run to 48, with 29 unused.
    int tabIndex;
    QString text;
    QString toolTip;
    // False only for the icon wells, the warning labels and smartPowerNapRequires, which the form
    // creates hidden.
    bool visible;
    int checked;  // -1: no check box
};

}

// Declares scope before editor, so the scope exists before the settingUI5 constructor runs and is
// destroyed only after the editor is gone; swapping the two members would reverse both.
class settingUI5FormTest : public ::testing::Test {
protected:
    settingUI5Scope scope;
    // The form alone: the editor's Open has not run, so every control shows its design.
    std::unique_ptr<settingUI5> editor = std::make_unique<settingUI5>();
};

TEST_F(settingUI5FormTest, EveryControlStandsWhereTheFormPutsIt)
{
    settingUI5& e = *editor;
    using namespace settingUI5Controls;
    // An empty string stands for no text and no tool tip. It equals formTextOf's fallback and the
    // tool tip of a widget that never set one.
    const QString none;
    // The longest tool tips are kept out of the table so its rows stay readable. They are compared
    // exactly, so their wording must match the form's character for character.
    const QString wifiTip = QStringLiteral(
        "Nocturo will disable Wi-Fi before the Mac falls asleep and re-active on on wake. This will interfer with "
        "network operations and Apple's services if Wi-Fi is how the Mac is conencted to the internet.");
    const QString musicTip = QStringLiteral(
        "Nocturo will Pause \uF8FF Music right before sleep, allowing the Mac to sleep if you're no longer there. "
        "Unfortunately \uF8FF Music must be manually resumed after Sleep as Apple prohibit Nocturo from doing it for "
        "you.");
    const QString maintenanceTip = QStringLiteral(
        "When disabled, this option tells the Mac to no longer wake for \"Maintenance\" task. This option is "
        "unreliable on MX Macs, and often needs to be accomplanied with \"Disable Wi-Fi during Sleep\". Even then, "
        "we've had reports of some M1 Macs continuing to wake up.");
    // Rows follow the screen: the window's own controls first, then the holder's sections from top
    // to bottom. Tab indexes leave the row order in the Maintenance section: sleepValue(11),
    // smartPowerNapDescription, smartPowerNap and smartPowerNapRequires carry 45, 46, 47 and 48,
    // after the Shell Scripts rows' 40 to 44, and 29 is skipped. contentCacheCanvas1 stands at
    // (-66, -161), outside the window.
    const FormCase cases[] = {
        {&e.controlHolder(), typeid(fw::Canvas), "controlHolder", -1, false, {0, 56, 660, 647}, 2, none, none, true, -1},
        {&e.sourceSelector(), typeid(fw::SegmentedButton), "sourceSelector", -1, false, {180, 20, 300, 24}, 1,
         none, none, true, -1},
        {&e.button_showHelp(), typeid(fw::PushButton), "button_showHelp", -1, false, {20, 713, 30, 25}, 3, none, none,
         true, -1},
        {&e.button_revertToDefaults(), typeid(fw::PushButton), "button_revertToDefaults", -1, false, {62, 715, 140, 20},
         4, "Restore Defaults", none, true, -1},
        {&e.button_cancel(), typeid(fw::PushButton), "button_cancel", -1, false, {468, 715, 80, 20}, 5, "Cancel", none,
         true, -1},
        {&e.button_saveSettings(), typeid(fw::PushButton), "button_saveSettings", -1, false, {560, 715, 80, 20}, 6,
         "Save", none, true, -1},
        {&e.contentCacheCanvas1(), typeid(contentCacheCanvas), "contentCacheCanvas1", -1, false, {-66, -161, 100, 100},
         0, none, none, true, -1},

        // Screen
        {e.collectionHeader(0), typeid(collectionHeader), "collectionHeader", 0, true, {60, 58, 100, 20}, 0, "Screen",
         none, true, -1},
        {e.optionTitle(0), typeid(optionTitle), "optionTitle", 0, true, {178, 58, 224, 20}, 1,
         "Turn display off after",
         "Use the fields on the right to set how long before the screen goes to sleep, when the Mac is left idle.\n\n"
         "A value of \"0\" disables idle sleep.",
         true, -1},
        {&e.displaySleepTimer(), typeid(fw::TextField), "displaySleepTimer", -1, true, {314, 58, 47, 22}, 2, "5", none,
         true, -1},
        {e.valueIndicator(0), typeid(valueIndicator), "valueIndicator", 0, true, {373, 60, 45, 20}, 3, "Mins", none,
         true, -1},
        {e.iconWell(0), typeid(iconWell), "iconWell", 0, true, {178, 80, 20, 20}, 4, none, none, false, -1},
        {e.infoLabel(0), typeid(infoLabel), "infoLabel", 0, true, {198, 83, 405, 16}, 5,
         "\u26A0\uFE0F This Mac won't sleep, the values for battery and charger are 0.", none, true, -1},
        {e.sleepValue(3), typeid(sleepValue), "sleepValue", 3, true, {178, 104, 260, 20}, 6,
         "Stay awake when display is off", none, true, 0},
        {e.iconWell(2), typeid(iconWell), "iconWell", 2, true, {448, 105, 20, 20}, 7, none, none, false, -1},
        {e.warningLabel(1), typeid(warningLabel), "warningLabel", 1, true, {470, 105, 170, 20}, 8,
         settingUI5::kCaptionPreventsSleep(), "Mac won't sleep with value of 0", false, -1},
        {e.panelSep(0), typeid(panelSep), "panelSep", 0, true, {20, 137, 620, 4}, 9, none, none, true, -1},

        // Networking
        {e.collectionHeader(3), typeid(collectionHeader), "collectionHeader", 3, true, {60, 153, 100, 20}, 10,
         "Networking", none, true, -1},
        {e.sleepValue(0), typeid(sleepValue), "sleepValue", 0, true, {178, 154, 260, 20}, 11,
         settingUI5::kCaptionDisableWifiduringsleep(), wifiTip, true, 0},
        {e.iconWell(1), typeid(iconWell), "iconWell", 1, true, {449, 156, 16, 16}, 12, none, none, false, -1},
        {e.warningLabel(0), typeid(warningLabel), "warningLabel", 0, true, {469, 154, 170, 20}, 13,
         settingUI5::kCaptionBreaksFindMy(), "Disables \"Find My Mac\"", false, -1},
        {e.sleepValue(7), typeid(sleepValue), "sleepValue", 7, true, {178, 179, 260, 20}, 14,
         settingsText::TCPKeepAlivePref(),
         "Cause the Mac once every couple of hours to tickle any active network operations.", true, 1},
        {e.iconWell(4), typeid(iconWell), "iconWell", 4, true, {450, 181, 16, 16}, 15, none, none, false, -1},
        {e.warningLabel(3), typeid(warningLabel), "warningLabel", 3, true, {470, 179, 170, 20}, 16,
         settingUI5::kCaptionBreaksFindMy(), none, false, -1},
        {e.sleepValue(8), typeid(sleepValue), "sleepValue", 8, true, {178, 204, 260, 20}, 17, settingsText::WakeOnLAN(),
         "Allows the Mac to be woken remotely via a special network command. This is also known as \"Wake On Lan\" "
         "or \"WoL\", \"Wake on Magic Packet\", or \"WOMP\".",
         true, 1},
        {e.optionTitle(10), typeid(optionTitle), "optionTitle", 10, true, {201, 229, 224, 20}, 18,
         settingsText::dndDisplaySleep(), none, true, -1},
        {&e.notificationsButton(), typeid(fw::PushButton), "notificationsButton", -1, true, {451, 229, 100, 20}, 19,
         "Settings...", none, true, -1},
        {e.sleepValue(4), typeid(sleepValue), "sleepValue", 4, true, {178, 254, 260, 20}, 20,
         settingsText::PrioritizeNetworkReachabilityOverSleep(),
         "Causes the Mac to prioritize networking operations instead of sleeping, ideal for server situations.", true,
         0},
        {e.iconWell(3), typeid(iconWell), "iconWell", 3, true, {447, 255, 20, 20}, 21, none, none, false, -1},
        {e.warningLabel(2), typeid(warningLabel), "warningLabel", 2, true, {469, 255, 170, 20}, 22,
         settingUI5::kCaptionPreventsSleep(), "Mac won't sleep when enabled", false, -1},
        {e.sleepValue(5), typeid(sleepValue), "sleepValue", 5, true, {178, 279, 260, 20}, 23,
         settingsText::TTYSPreventSleep(),
         "When enabled the Mac will not sleep if a remote user is using this Mac. Ideal for server situations.", true,
         1},
        {e.panelSep(1), typeid(panelSep), "panelSep", 1, true, {20, 311, 620, 4}, 24, none, none, true, -1},

        // Bluetooth
        {e.collectionHeader(2), typeid(collectionHeader), "collectionHeader", 2, true, {60, 327, 100, 20}, 25,
         "Bluetooth", none, true, -1},
        {e.sleepValue(1), typeid(sleepValue), "sleepValue", 1, true, {178, 327, 260, 20}, 26,
         settingUI5::kCaptionDisableBluetoothDuringSleep(),
         "Nocturo will disable Bluetooth right before sleep and re-enable it upon wake. This will prevent Bluetooth "
         "keyboards, mice and other devices from waking the Mac.",
         true, 0},
        {e.panelSep(2), typeid(panelSep), "panelSep", 2, true, {20, 359, 620, 4}, 27, none, none, true, -1},

        // Maintenance
        {e.collectionHeader(4), typeid(collectionHeader), "collectionHeader", 4, true, {60, 375, 100, 20}, 28,
         "Maintenance", none, true, -1},
        {e.sleepValue(6), typeid(sleepValue), "sleepValue", 6, true, {178, 376, 260, 20}, 30,
         settingsText::DarkWakeBackgroundTasks(), maintenanceTip, true, 1},
        {e.iconWell(5), typeid(iconWell), "iconWell", 5, true, {177, 398, 20, 20}, 31, none, none, false, -1},
        {e.infoLabel(1), typeid(infoLabel), "infoLabel", 1, true, {199, 401, 405, 34}, 32,
         settingUI5::kWakeForMaintenanceDescriptionLong(), none, true, -1},
        {e.sleepValue(11), typeid(sleepValue), "sleepValue", 11, true, {178, 433, 260, 20}, 45,
         settingsText::backgroundTaskDelayCaption(),
         "When enabled, this option tells your Mac to wait 68 years before performing background task during sleep.",
         true, 0},
        {&e.smartPowerNap(), typeid(fw::CheckBox), "smartPowerNap", -1, true, {178, 459, 324, 20}, 47,
         "Smart Power Nap", none, true, 0},
        {&e.smartPowerNapRequires(), typeid(fw::Label), "smartPowerNapRequires", -1, true, {450, 459, 181, 20}, 48,
         "Available on macOS 14 or newer", none, false, -1},
        {&e.smartPowerNapDescription(), typeid(fw::Label), "smartPowerNapDescription", -1, true, {202, 483, 402, 34},
         46,
         "Smart Power Nap causes the computer to wake once an hour. It is seperate to \"Wake for Maintenance\".",
         none, true, -1},
        {e.panelSep(3), typeid(panelSep), "panelSep", 3, true, {20, 521, 620, 4}, 33, none, none, true, -1},

        // Other options
        {e.collectionHeader(5), typeid(collectionHeader), "collectionHeader", 5, true, {60, 537, 100, 20}, 34,
         "Other options", none, true, -1},
        {e.sleepValue(2), typeid(sleepValue), "sleepValue", 2, true, {178, 537, 260, 20}, 35,
         settingUI5::kCaptionPauseAppleMusic(), musicTip, true, 1},
        {&e.button_appleMusicAuthorize(), typeid(fw::PushButton), "button_appleMusicAuthorize", -1, true,
         {449, 537, 100, 20}, 36, settingUI5::kAuthorizeCaption(), none, true, -1},
        {e.sleepValue(9), typeid(sleepValue), "sleepValue", 9, true, {178, 562, 260, 20}, 37,
         settingsText::ProximityDarkWake(), none, true, 1},
        {e.sleepValue(10), typeid(sleepValue), "sleepValue", 10, true, {178, 587, 260, 20}, 38,
         settingsText::WakeOnACChange(), none, true, 0},
        {e.panelSep(5), typeid(panelSep), "panelSep", 5, true, {20, 619, 620, 4}, 39, none, none, true, -1},

        // Shell Scripts
        {e.collectionHeader(7), typeid(collectionHeader), "collectionHeader", 7, true, {60, 636, 100, 20}, 40,
         "Shell Scripts", none, true, -1},
        {e.scriptEnabled(0), typeid(scriptEnabled), "scriptEnabled", 0, true, {178, 636, 110, 20}, 41, "Sleep Script",
         "The shell script to run just before the Mac goes to sleep.", true, 1},
        {&e.scriptsSleepField(), typeid(KLFileSelector), "scriptsSleepField", -1, true, {288, 635, 260, 22}, 42,
         "Shell Script file to run when going to sleep", none, true, -1},
        {e.scriptEnabled(1), typeid(scriptEnabled), "scriptEnabled", 1, true, {178, 662, 110, 20}, 43, "Wake Script",
         "The Shell Script to run when the Mac wakes from Sleep.", true, 1},
        {&e.scriptsWakeField(), typeid(KLFileSelector), "scriptsWakeField", -1, true, {288, 661, 260, 22}, 44,
         "Shell Script file to run when Mac wakes", none, true, -1},
    };

    // Collects every widget met so far. A second row that resolves to the same widget fails the
    // contains check, and the final size of 55 equals the number of rows in cases.
    QSet<QWidget*> seen;
    for (const FormCase& c : cases) {
        // Names a failing row by member name and array index, with -1 for a single control, since
        // several rows share one name.
        SCOPED_TRACE(testing::Message() << c.name << " " << c.index);
        // A null here means the accessor's index is a gap in its array. ASSERT stops the test
        // before the widget is dereferenced below.
        ASSERT_NE(c.widget, nullptr);
        EXPECT_FALSE(seen.contains(c.widget));
        seen.insert(c.widget);
        // Bounds are read through fw::Control's Left, Top, Width and Height rather than through
        // QWidget geometry, so every form control must derive from fw::Control.
        auto* control = dynamic_cast<fw::Control*>(c.widget);
        ASSERT_NE(control, nullptr);
        // typeid of a dereferenced polymorphic object yields its dynamic type, so a widget of a
        // subclass of the expected type fails too.
        EXPECT_EQ(std::type_index(typeid(*c.widget)), c.type);
        EXPECT_EQ(c.widget->objectName(), QLatin1String(c.name));
        EXPECT_EQ(c.widget->parentWidget(), c.onHolder ? static_cast<QWidget*>(&e.controlHolder()) : &e);
        EXPECT_EQ(QRect(control->Left(), control->Top(), control->Width(), control->Height()), c.bounds);
        // toInt() gives 0 when the property is absent, so a missing TabIndex goes unnoticed only
        // on rows that expect 0.
        EXPECT_EQ(c.widget->property("TabIndex").toInt(), c.tabIndex);
        EXPECT_EQ(formTextOf(*c.widget), c.text);
        EXPECT_EQ(c.widget->toolTip(), c.toolTip);
        // Uses isHidden rather than isVisible. The editor is never shown in this test, so
        // isVisible would be false for every control whatever its own flag.
        EXPECT_EQ(!c.widget->isHidden(), c.visible);
        // Every control is enabled as designed, including those that the load tests find disabled
        // once the editor is opened.
        EXPECT_TRUE(c.widget->isEnabled());
        EXPECT_EQ(formCheckStateOf(*c.widget), c.checked);
    }
    EXPECT_EQ(seen.size(), 55);

    // The segments: the power adapter selected, then the battery, 150 points each.
    const fw::SegmentedButton& selector = e.sourceSelector();
    // ASSERT so that SegmentAt(1) below is only called when a second segment exists.
    ASSERT_EQ(selector.SegmentCount(), 2);
    EXPECT_EQ(selector.SegmentAt(0).caption, settingUI5::kCaptionPowerAdaptor());
    EXPECT_TRUE(selector.SegmentAt(0).selected);
    EXPECT_EQ(selector.SegmentAt(1).caption, settingUI5::kCaptionBattery());
    EXPECT_FALSE(selector.SegmentAt(1).selected);
    // Only the sum is pinned, and it equals the 300-point width of sourceSelector in the table;
    // segments of 100 and 200 would pass as well.
    EXPECT_EQ(selector.SegmentAt(0).width + selector.SegmentAt(1).width, 300);

    // The tagged boxes carry no key until the editor opens; the fields no path.
    for (qint64 i = 0; i < 12; ++i)
        EXPECT_TRUE(e.sleepValue(i)->tag.isEmpty()) << i;
    EXPECT_TRUE(e.scriptEnabled(0)->tag.isEmpty());
    EXPECT_TRUE(e.scriptsSleepField().filePath().isEmpty());
    EXPECT_TRUE(e.scriptsWakeField().filePath().isEmpty());
}

// For an index with no control, the accessors answer null instead of failing. The indexes probed
// here are gaps, or one past the end, of the arrays whose members the form test lists.
TEST_F(settingUI5FormTest, ArraysAnswerOnlyTheirMembers)
{
    settingUI5& e = *editor;
    // collectionHeader exists at 0, 2, 3, 4, 5 and 7. Indexes 1 and 6 are gaps inside the array,
    // and 8 lies past its end.
    for (qint64 missing : {1, 6, 8})
        EXPECT_EQ(e.collectionHeader(missing), nullptr) << missing;
    // optionTitle has only 0 and 10, so every index between them answers null.
    for (qint64 missing = 1; missing < 10; ++missing)
        EXPECT_EQ(e.optionTitle(missing), nullptr) << missing;
    EXPECT_EQ(e.panelSep(4), nullptr);
    EXPECT_EQ(e.panelSep(6), nullptr);
    EXPECT_EQ(e.valueIndicator(1), nullptr);
    EXPECT_EQ(e.iconWell(6), nullptr);
    EXPECT_EQ(e.sleepValue(12), nullptr);
    // A negative index answers null, like one past the end.
    EXPECT_EQ(e.sleepValue(-1), nullptr);
    EXPECT_EQ(e.infoLabel(2), nullptr);
    EXPECT_EQ(e.warningLabel(4), nullptr);
    EXPECT_EQ(e.scriptEnabled(2), nullptr);
    // Each of the twelve boxes reports its own array position, 0 to 11, through Index.
    for (qint64 i = 0; i < 12; ++i)
        EXPECT_EQ(e.sleepValue(i)->Index, i);
}

// Walks Qt's focus chain rather than reading the TabIndex properties, so it checks the order that
// focus actually follows.
TEST_F(settingUI5FormTest, TabRunsThroughTheRowsThenTheButtons)
{
    settingUI5& e = *editor;
    // The holder's rows in screen order, then the four window buttons. Each file selector takes
    // part through its actionButton, not itself. sleepValue(11) and smartPowerNap come after the
    // Shell Scripts rows, matching their TabIndex values of 45 and 47 in the form table.
    const std::vector<QWidget*> expected = {
        &e.displaySleepTimer(), e.sleepValue(3), e.sleepValue(0), e.sleepValue(7), e.sleepValue(8),
        &e.notificationsButton(), e.sleepValue(4), e.sleepValue(5), e.sleepValue(1), e.sleepValue(6),
        e.sleepValue(2), &e.button_appleMusicAuthorize(), e.sleepValue(9), e.sleepValue(10), e.scriptEnabled(0),
        &e.scriptsSleepField().actionButton(), e.scriptEnabled(1), &e.scriptsWakeField().actionButton(),
        e.sleepValue(11), &e.smartPowerNap(), &e.button_showHelp(), &e.button_revertToDefaults(),
        &e.button_cancel(), &e.button_saveSettings(),
    };
    // Only membership in this set decides what is recorded, so labels, the holder and any other
    // widget in the chain are skipped.
    const QSet<QWidget*> wanted(expected.begin(), expected.end());
    std::vector<QWidget*> chain;
    QWidget* first = expected.front();
    QWidget* each = first;
    // A do-while, so first is recorded before the walk tests for returning to it. The focus chain
    // is a ring, so the walk ends on reaching first again. The cap of twice the expected count
    // also ends it if first is never reached; the longer chain then fails the comparison.
    do {
        if (wanted.contains(each))
            chain.push_back(each);
        each = each->nextInFocusChain();
    } while (each != first && chain.size() < 2 * expected.size());
    // Vector equality checks the order and also catches a widget that is missing from the chain or
    // met twice.
    EXPECT_EQ(chain, expected);
}

// Current, minimum and maximum size are equal, so the window cannot be resized. 660 is also the
// holder's width in the form table.
TEST_F(settingUI5FormTest, TheWindowHasOneFixedSizeAndStaysHidden)
{
    settingUI5& e = *editor;
    EXPECT_EQ(e.size(), QSize(660, 755));
    EXPECT_EQ(e.minimumSize(), QSize(660, 755));
    EXPECT_EQ(e.maximumSize(), QSize(660, 755));
    // Before Open the title is still the form's design value.
    EXPECT_EQ(e.windowTitle(), "Untitled");
    // Constructing the editor does not show it.
    EXPECT_TRUE(e.isHidden());
}

// warningLabel keeps its own kCaptionPreventsSleep beside settingUI5's. Both give the same English
// text today, which settingUI5Texts.EnglishDefaults checks for the editor's key.
TEST(settingUI5Texts, TheWarningsOwnCopyHasItsOwnKey)
{
    EXPECT_EQ(settingUI5Controls::warningLabel::kCaptionPreventsSleep(), "This Mac won't fall asleep");
}
