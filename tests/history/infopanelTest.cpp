// The record info panel: its layout, the setting keys and assertion filters of each kind
// of record, the recorded settings with their pseudo-settings, the help pages, the
// rebuild for sleeps, dark wakes and notes, hostile history texts, and screenshots.
#include "historyWindowScope.h"

#include "bridge/Foundation.h"
#include "controls/gauges/KLGaugeInsomnia.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/TextArea.h"
#include "fw/ui/Window.h"
#include "history/calendar/calendarViewLTR.h"
#include "history/infopanel/Infopanel.h"
#include "history/rows/wakeReasonNaming.h"
#include "history/rows/infoPanelInfoListItem.h"
#include "history/rows/infoPanelWakeReasonView.h"
#include "history/rows/processAssertionView.h"
#include "history/rows/settingsView.h"
#include "history/window/sleepHistoryViewer.h"
#include "kit/ui/KIVAppearance.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/recordedsettings/settingsText.h"

#include <QApplication>
#include <QDir>
#include <QObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

// Reaches into Infopanel's private members so tests can drive single steps of a rebuild without
// going through setChartItem: set the item, add or clear rows, lay out, or fill one section. Each
// method forwards to one panel member and holds the panel by reference, so the panel must outlive
// the accessor.
class InfopanelTestAccess {
public:
    explicit InfopanelTestAccess(Infopanel& panel) : panel(panel) {}
    // Assigns the shown item directly; no rows, header text or gauge are rebuilt. This lets layout
    // and help-page tests vary the item while keeping rows made by hand.
    void show(const std::shared_ptr<shChartTimedItem>& item) { panel.mchartGroup = item; }
    // Adds a row the test built itself; the panel's list then holds it for layout and removal.
    void add(infoPanelInfoListItem* row) { panel.addListItem(row); }
    void remove() { panel.removeListItems(); }
    void layout() { panel.updateLayout(); }
    // Fills only the assertions section from the given list; the list is passed by reference to
    // the panel's method.
    void assertions(pmAssertionList& list) { panel.addAssertionsToPanel(list); }
    // Parses one settings snapshot and adds a row for each of the given keys found in it.
    void settings(const QString& snapshot, const QStringList& keys) { panel.addSettingsToPanel(snapshot, keys); }
    // Appends an error line to the header in the panel's own font and black. The insufficient-data
    // test uses this to check where a second error lands.
    void error(const QString& text) { panel.addErrorToHeader(text, panel.font(), QColor(Qt::black)); }
    Infopanel& panel;
};

namespace {

// Fixed "now" for the historyWindowScope of the fixture and of the history-file test, so record
// dates and the window clock agree on every run.
const fw::Date kInfopanelNow(2024, 6, 16, 12, 0, 0);

// Bare window that hosts one Infopanel, so layout results depend only on the panel and not on a
// history viewer around it.
class infopanelTestWindow : public fw::Window {
public:
    infopanelTestWindow()
    {
        // Sized before the panel is made; the Screenshots test later resizes it to the panel's
        // height.
        resize(300, 700);
        panel = new Infopanel(this);
        panel->setObjectName(QStringLiteral("Infopanel1"));
    }
    Infopanel* panel = nullptr;
};

// Builds an eight-hour sleep from 23:00 to 07:00 with type 11. Its details text has a "Power
// Source" line that later shows in the header as "Power Source\tAC Power". The title picks the
// help page and whether the gauge and button show, so tests pass titles such as "Insta-wake" or
// "Excessive Insomnia".
std::shared_ptr<shChartScreenEvent> makeSleep(const QString& title = QStringLiteral("Screen Off"))
{
    auto sleep = std::make_shared<shChartScreenEvent>(title, fw::Date(2024, 6, 10, 23, 0, 0),
                                                      fw::Date(2024, 6, 11, 7, 0, 0), 11,
                                                      QStringLiteral("Power Source: AC Power\nInsomnia: 12 min"));
    // Fixed UUID, so wake-reason rows can be checked for carrying it as their sessionID.
    sleep->UUID = QStringLiteral("SLEEP-UUID");
    return sleep;
}

// Builds a dark wake that starts at 03:00 and lasts the given minutes, inside the given sleep,
// which may be null. Its length feeds the per-assertion time strip and the gauge: 4 minutes make a
// 240 s window, and 6 minutes make the gauge read 360.
std::shared_ptr<shChartDarkWake> makeDarkWake(const QString& title, const std::shared_ptr<shChartScreenEvent>& sleep,
                                              int minutes = 5)
{
    return std::make_shared<shChartDarkWake>(title, fw::Date(2024, 6, 11, 3, 0, 0),
                                             fw::Date(2024, 6, 11, 3, minutes, 0), 12, QString(), sleep);
}

// Makes a process assertion held for 30 s from 03:01, one minute into any dark wake from
// makeDarkWake. The message repeats the type and the process, so it is never empty.
pmProcessAssertionRef processAssertion(const QString& process, const QString& type)
{
    auto assertion = std::make_shared<pmProcessAssertion>();
    assertion->processName = process;
    assertion->assertionType = type;
    assertion->message = type + QStringLiteral(" of ") + process;
    assertion->duration = 30;
    assertion->dateTime = fw::Date(2024, 6, 11, 3, 1, 0);
    return assertion;
}

// Makes a kernel assertion whose owner goes into message. In the assertions-section test a USB
// assertion's row takes its name from there, while a wake-on-LAN one uses the description.
pmKernelAssertionRef kernelAssertion(const QString& kind, const QString& description, const QString& owner)
{
    auto assertion = std::make_shared<pmKernelAssertion>();
    assertion->kind = kind;
    assertion->description = description;
    assertion->message = owner;
    return assertion;
}

// Wraps a dictionary body in a complete XML property list. The panel parses such text as a plist;
// the same text behind a leading blank is read as JSON instead.
QString plist(const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>%1</dict>\n"
                          "</plist>\n")
        .arg(body);
}

// Puts a status integer inside the nocturo dictionary. The panel derives the radio, music and
// background-task pseudo-settings from it. Tests give the number in hex and check which lights
// come out.
QString plistStatus(qint64 status)
{
    return QStringLiteral("<key>nocturo</key><dict><key>NCDozoveDararOdazuvazodStatus</key><integer>%1</integer>"
                          "</dict>")
        .arg(status);
}

// "name=value" of each setting row; a status light shows as its number.
QStringList settingRows(const Infopanel& panel)
{
    QStringList rows;
    for (infoPanelInfoListItem* row : panel.listItems()) {
        // Only settings rows count. Headers, wake-reason rows and process rows are skipped, so the
        // result is a plain list of name=value pairs.
        auto* setting = qobject_cast<settingsView*>(row);
        if (!setting)
            continue;
        const settingsView::Display& shown = setting->display();
        // A light is printed as its enum's integer, the form the light helper of the
        // recorded-settings test builds.
        const QString value = shown.isText ? shown.text : QString::number(int(shown.light));
        rows << setting->nameLabel().QLabel::text() + QLatin1Char('=') + value;
    }
    return rows;
}

// Looks up the display name a key's row shows, so expected rows follow the key table rather than
// fixed strings.
QString settingName(const QString& key)
{
    return settingsText::keydatabase().at(key).name;
}

// What kind each row is, in order: H header, W wake reason, P process, S setting.
QString rowKinds(const Infopanel& panel)
{
    QString kinds;
    for (infoPanelInfoListItem* row : panel.listItems()) {
        // The checks run in this order and the first match wins. Any other row becomes '?', which
        // makes an unexpected kind show up in string comparisons.
        if (qobject_cast<infoListHeader*>(row))
            kinds += QLatin1Char('H');
        else if (qobject_cast<infoPanelWakeReasonView*>(row))
            kinds += QLatin1Char('W');
        else if (qobject_cast<processAssertionView*>(row))
            kinds += QLatin1Char('P');
        else if (qobject_cast<settingsView*>(row))
            kinds += QLatin1Char('S');
        else
            kinds += QLatin1Char('?');
    }
    return kinds;
}

// Each test gets a shown test window with an Infopanel and overview data set, inside a
// historyWindowScope pinned to kInfopanelNow. The scripted dialogs collect the message boxes the
// panel raises, and tests count them through requests().
class InfopanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // As at launch: numbers of property lists read as numbers.
        Foundation::init();
        // The window is shown and events are processed before any test reads positions, so its
        // geometry is settled.
        window = fw::Window::create<infopanelTestWindow>();
        window->show();
        QApplication::processEvents();
        panel = window->panel;
        // Overview figures are set on the panel before any record is shown.
        auto overview = std::make_shared<aggregatedDataObject>();
        overview->wakeupTimeAveragePercent = 0.1;
        overview->wakeupTimeAverageRadius = 0.05;
        panel->overviewData = overview;
    }
    // showAllAssertions is static state on Infopanel, so it is reset after every test. Otherwise
    // the test that turns it on would change the filtering in later tests.
    void TearDown() override { Infopanel::setShowAllAssertions(false); }

    // Declared before scope because members are built in declaration order and the scope is built
    // from app.
    historyApplication app;
    historyWindowScope scope{app, kInfopanelNow};
    // Collects every dialog request made during a test; the counts are cumulative across a test's
    // cases.
    fw::ScriptedDialogs dialogs;
    infopanelTestWindow* window = nullptr;
    Infopanel* panel = nullptr;
};

// Hand-made rows are 30 high and the header is fixed at y 10 with height 143, so its bottom is at
// 153. Without a gauge the list starts at 157, four below the header. With the insta-wake sleep
// the gauge sits at 169, the button at 247 and the list at 275. The list height is rows × (30 +
// 2), so 3 rows give 96. The panel height is list top + list height + 20, e.g. 275 + 96 + 20 =
// 391, and 157 + 0 + 20 = 177 when empty.
TEST_F(InfopanelTest, LayoutStacksHeaderGaugeButtonAndRows)
{
    struct Case {
        const char* name;
        std::shared_ptr<shChartTimedItem> item;
        int rows;
        bool gauge;
        bool button;
        int gaugeTop, buttonTop, listTop, listHeight, panelHeight;
    };
    const std::shared_ptr<shChartTimedItem> note = std::make_shared<shChartNote>(
        QStringLiteral("a note"), fw::Date(2024, 6, 11, 9, 0, 0), 20, 13, QImage());
    const Case cases[] = {
        {"an insta-wake sleep with three rows", makeSleep(QStringLiteral("Insta-wake")), 3, true, true, 169, 247, 275,
         96, 391},
        {"a note without a page", note, 3, false, false, 0, 0, 157, 96, 273},
        {"nothing, no rows", nullptr, 0, false, false, 0, 0, 157, 0, 177},
    };
    InfopanelTestAccess access(*panel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list, so rows from the previous case add no height.
        access.remove();
        access.show(c.item);
        // The header's geometry is set by hand, so positions below it do not depend on how its
        // text wraps.
        panel->TextArea1()->QWidget::setGeometry(23, 10, 259, 143);
        for (int i = 0; i < c.rows; ++i) {
            auto* row = new settingsView(panel->infoListGroup());
            access.add(row);
            // Rows are resized after being added, so layout must read each row's current height
            // rather than the one it had when added.
            row->resize(row->width(), 30);
        }
        access.layout();
        // isVisibleTo(panel) checks visibility relative to the panel, apart from whether the
        // window itself is on screen.
        EXPECT_EQ(panel->insomniaGauge()->isVisibleTo(panel), c.gauge);
        EXPECT_EQ(panel->suggestionsButton()->isVisibleTo(panel), c.button);
        if (c.gauge)
            EXPECT_EQ(panel->insomniaGauge()->y(), c.gaugeTop);
        if (c.button)
            EXPECT_EQ(panel->suggestionsButton()->y(), c.buttonTop);
        EXPECT_EQ(panel->infoListGroup()->y(), c.listTop);
        EXPECT_EQ(panel->infoListGroup()->height(), c.listHeight);
        EXPECT_EQ(panel->height(), c.panelHeight);
    }
}

// In the rows HSSHSS, the two settings rows after each header get different backgrounds, and the
// second group repeats the first group's pair, so the alternation restarts after every header.
// Each row sits 2 px below the previous row's bottom at layout time. The header at index 3,
// resized to 42, therefore pushes the next row 44 down.
TEST_F(InfopanelTest, OnlyBackgroundRowsAlternateAndRowsStackWithTheirLastHeight)
{
    InfopanelTestAccess access(*panel);
    access.show(makeSleep());
    std::vector<infoPanelInfoListItem*> rows;
    // H makes a header and S a settings row; the cast picks a common base type for the
    // conditional.
    for (const char kind : std::string("HSSHSS")) {
        infoPanelInfoListItem* row = kind == 'H' ? static_cast<infoPanelInfoListItem*>(
                                                       new infoListHeader(panel->infoListGroup(), QStringLiteral("h")))
                                                 : new settingsView(panel->infoListGroup());
        access.add(row);
        rows.push_back(row);
    }
    rows[3]->resize(rows[3]->width(), 42);
    access.layout();
    // Only settings rows have a background colour to compare; the headers at 0 and 3 are left out.
    const QColor first = qobject_cast<settingsView*>(rows[1])->backgroundColor().value();
    const QColor second = qobject_cast<settingsView*>(rows[2])->backgroundColor().value();
    EXPECT_NE(first, second);
    EXPECT_EQ(qobject_cast<settingsView*>(rows[4])->backgroundColor(), first);
    EXPECT_EQ(qobject_cast<settingsView*>(rows[5])->backgroundColor(), second);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->y(), rows[i - 1]->y() + rows[i - 1]->height() + 2) << i;
    EXPECT_EQ(rows[4]->y() - rows[3]->y(), 44);
    // Clearing twice checks that clearing an already empty list is harmless.
    access.remove();
    access.remove();
    EXPECT_TRUE(panel->listItems().empty());
}

// Portable lists are the desktop lists plus two keys: the clamshell key at index 3 and the
// AC-change key at 8. These move Wake On LAN from 7 to 9 for sleeps and dark wakes, and from 6 to
// 7 for notes. The did-not-sleep list has 3 keys and none of these three. Every listed key must
// exist in the settings key table, which names its row.
TEST_F(InfopanelTest, SettingKeyListsOfEachRecord)
{
    struct Case {
        const char* name;
        QStringList keys;
        qsizetype count;
        qsizetype clamshell;  // index, or -1
        qsizetype acChange;
        qsizetype wakeOnLAN;
    };
    const Case cases[] = {
        {"sleep, desktop", Infopanel::sleepSettingKeys(false), 19, -1, -1, 7},
        {"sleep, portable", Infopanel::sleepSettingKeys(true), 21, 3, 8, 9},
        {"dark wake, desktop", Infopanel::darkWakeSettingKeys(false), 15, -1, -1, 7},
        {"dark wake, portable", Infopanel::darkWakeSettingKeys(true), 17, 3, 8, 9},
        {"note, desktop", Infopanel::noteSettingKeys(false), 9, -1, -1, 6},
        {"note, portable", Infopanel::noteSettingKeys(true), 11, 3, 8, 7},
        {"did not sleep", Infopanel::didNotSleepSettingKeys(), 3, -1, -1, -1},
    };
    // The key table is fetched once, and every key of every list is checked against it.
    const settingsText::KeyTable table = settingsText::keydatabase();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.keys.size(), c.count);
        EXPECT_EQ(c.keys.indexOf("AppleClamshellState"), c.clamshell);
        EXPECT_EQ(c.keys.indexOf("Wake On AC Change"), c.acChange);
        EXPECT_EQ(c.keys.indexOf("Wake On LAN"), c.wakeOnLAN);
        for (const QString& key : c.keys)
            EXPECT_TRUE(table.contains(key)) << key.toStdString();
    }
}

// Process assertions of the given types, plus one kernel assertion at the end, go through
// filterAssertions in place. A did-not-sleep record keeps idle-sleep preventers and drops
// push-service tasks; other records do the reverse. External-media types are dropped in any letter
// case for both kinds. Process assertions typed Kernel_Assertion are dropped except on
// did-not-sleep records. The kernel assertion survives every case.
TEST_F(InfopanelTest, AssertionFiltersByKindOfRecord)
{
    struct Case {
        const char* name;
        bool didNotSleep;
        QStringList types;
        QStringList kept;
    };
    const Case cases[] = {
        {"did not sleep keeps idle-sleep preventers", true,
         {"PreventUserIdleSystemSleep", "ApplePushServiceTask"}, {"PreventUserIdleSystemSleep"}},
        {"others keep push tasks", false, {"PreventUserIdleSystemSleep", "ApplePushServiceTask"},
         {"ApplePushServiceTask"}},
        {"external media in any case", false, {"externalMEDIA", "ExternalMedia"}, {}},
        {"external media when it did not sleep", true, {"externalmedia"}, {}},
        {"kernel-type process assertions", false, {"Kernel_Assertion", "UserIsActive"}, {"UserIsActive"}},
        {"kernel-type kept when it did not sleep", true, {"Kernel_Assertion"}, {"Kernel_Assertion"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pmAssertionList list;
        for (const QString& type : c.types)
            list.push_back(processAssertion(QStringLiteral("proc"), type));
        list.push_back(kernelAssertion(QStringLiteral("USB"), QStringLiteral("d"), QStringLiteral("o")));
        // Filters the list in place; the second argument selects the did-not-sleep rules.
        Infopanel::filterAssertions(list, c.didNotSleep);
        QStringList kept;
        // Only process assertions are collected, in list order, so kept also shows that the filter
        // keeps the original order.
        for (const pmAssertionRef& entry : list)
            if (auto process = std::dynamic_pointer_cast<pmProcessAssertion>(entry))
                kept << process->assertionType;
        EXPECT_EQ(kept, c.kept);
        EXPECT_TRUE(std::dynamic_pointer_cast<pmKernelAssertion>(list.back())) << "kernel assertions stay";
    }
}

// Process assertions become P rows in input order, followed by a header 42 high. Each kernel
// assertion then becomes a setting row, also in input order. The MAGICWAKE one shows as "en0=Wake
// on LAN", named by its description. The USB one shows as "Keyboard=USB", named by the owner held
// in message.
TEST_F(InfopanelTest, AssertionsSectionListsProcessesThenConnections)
{
    InfopanelTestAccess access(*panel);
    access.show(makeSleep());
    pmAssertionList list{kernelAssertion(QStringLiteral("MAGICWAKE"), QStringLiteral("en0"), QStringLiteral("o1")),
                         processAssertion(QStringLiteral("procA"), QStringLiteral("UserIsActive")),
                         kernelAssertion(QStringLiteral("USB"), QStringLiteral("d"), QStringLiteral("Keyboard")),
                         processAssertion(QStringLiteral("procB"), QStringLiteral("BackgroundTask"))};
    access.assertions(list);
    EXPECT_EQ(rowKinds(*panel), QStringLiteral("PPHSS"));
    EXPECT_EQ(panel->listItems()[2]->height(), 42);
    EXPECT_EQ(settingRows(*panel), (QStringList{"en0=Wake on LAN", "Keyboard=USB"}));
    // A dark wake marks when each assertion was held within it.
    access.remove();
    auto darkWake = makeDarkWake(QStringLiteral("Insomnia"), nullptr, 4);
    access.show(darkWake);
    pmAssertionList one{processAssertion(QStringLiteral("procA"), QStringLiteral("UserIsActive"))};
    access.assertions(one);
    auto* row = qobject_cast<processAssertionView*>(panel->listItems().front());
    ASSERT_TRUE(row);
    ASSERT_EQ(row->timeStrip().size(), 1U);
    // The dark wake runs 03:00 to 03:04, which is 240 s. The assertion starts at 03:01, 60 s in,
    // so the strip starts at 60/240 = 0.25. Its 30 s give a width of 30/240 = 0.125.
    EXPECT_DOUBLE_EQ(row->timeStrip().front().first, 0.25);
    EXPECT_DOUBLE_EQ(row->timeStrip().front().second, 0.125);
}

// Each case parses one snapshot with a chosen key list, then checks the rows and how many dialogs
// appeared. In plists with a nocturo dictionary, the bluetooth, wifi and tasks rows appear even
// without a status, lit 0, and the music row appears only in the "music failed" case. A key found
// in more than one plist group shows once, from the first group, and groups of the wrong type are
// skipped. JSON gives a row for every group that holds the key.
TEST_F(InfopanelTest, RecordedSettingsAndPseudoSettings)
{
    const QString bluetooth = settingName("NCBluetoothRadioStatus");
    const QString wifi = settingName("NCWifiRadioStatus");
    const QString music = settingName("NocturoDidPauseAppleMusic");
    const QString tasks = settingName("NocturoBackgroundTasksDelayed");
    const QString lan = settingName("Wake On LAN");
    const QStringList pseudo{"NCBluetoothRadioStatus", "NCWifiRadioStatus", "NocturoDidPauseAppleMusic",
                             "NocturoBackgroundTasksDelayed"};
    // Builds the "name=number" text that settingRows produces for a light row.
    auto light = [](const QString& name, int value) { return name + QStringLiteral("=") + QString::number(value); };
    // Lights: 0 none, 1 available, 2 asleep, 3 partial (-1).
    struct Case {
        const char* name;
        QString snapshot;
        QStringList keys;
        QStringList rows;
        // Number of message boxes the case expects the parse to raise.
        int dialogs = 0;
    };
    // JSON with status 48 (0x30) gives bluetooth and wifi rows but no tasks row, and JSON without
    // a status gives no pseudo rows at all. An empty snapshot, and a plist behind a blank that
    // then fails as JSON, show nothing and raise no dialog. Among these cases, only the broken
    // plist and the plist whose root is an array raise the "Unable to read" dialog.
    const Case cases[] = {
        {"plist 0x30: Bluetooth off and on", plist(plistStatus(0x30)), pseudo,
         {light(bluetooth, 2), light(wifi, 0), light(tasks, 0)}},
        {"plist 0x8 alone", plist(plistStatus(0x8)), pseudo, {light(bluetooth, 0), light(wifi, 0), light(tasks, 0)}},
        {"plist 0xC0000", plist(plistStatus(0xC0000)), pseudo,
         {light(bluetooth, 0), light(wifi, 0), light(tasks, 3)}},
        {"plist 0x400: no music outcome", plist(plistStatus(0x400)), {"NocturoDidPauseAppleMusic"}, {}},
        {"plist music failed, wifi failed", plist(plistStatus(0x800 | 0x100)), pseudo,
         {light(bluetooth, 0), light(wifi, 3), light(music, 1), light(tasks, 0)}},
        {"plist without status", plist(QStringLiteral("<key>nocturo</key><dict/>")), pseudo,
         {light(bluetooth, 0), light(wifi, 0), light(tasks, 0)}},
        {"plist: first group wins", plist(QStringLiteral("<key>Wake On LAN</key><integer>1</integer>"
                                                         "<key>pmsettings</key><dict><key>Wake On LAN</key>"
                                                         "<integer>0</integer></dict>")),
         {"Wake On LAN"}, {light(lan, 1)}},
        {"plist: a pmsettings that is no dictionary is skipped",
         plist(QStringLiteral("<key>pmsettings</key><string>x</string><key>nocturo</key><integer>3</integer>")),
         {"Wake On LAN", "NCWifiRadioStatus"}, {}},
        {"json 0x30, no background tasks", QStringLiteral(R"({"nocturo": {"NCDozoveDararOdazuvazodStatus": 48}})"),
         pseudo, {light(bluetooth, 2), light(wifi, 0)}},
        {"json without status", QStringLiteral(R"({"nocturo": {}})"), pseudo, {}},
        {"json: every group gives a row", QStringLiteral(R"({"Wake On LAN": 1, "pmsettings": {"Wake On LAN": 0}})"),
         {"Wake On LAN"}, {light(lan, 1), light(lan, 0)}},
        {"json: a nocturo that is no object", QStringLiteral(R"({"nocturo": [1, 2], "Wake On LAN": 1})"),
         {"Wake On LAN", "NCWifiRadioStatus"}, {light(lan, 1)}},
        {"empty snapshot", QString(), pseudo, {}},
        {"plist behind a blank reads as JSON", QStringLiteral(" ") + plist(plistStatus(0x30)), pseudo, {}},
        {"broken plist", QStringLiteral("<?xml version=\"1.0\"?><plist><dict><key>"), {"Wake On LAN"}, {}, 1},
        {"plist of an array", QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"), {}, {},
         1},
    };
    InfopanelTestAccess access(*panel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        access.remove();
        // Takes the count before the call, so the check sees only the dialogs this case raised.
        const std::size_t before = dialogs.requests().size();
        access.settings(c.snapshot, c.keys);
        EXPECT_EQ(settingRows(*panel), c.rows);
        // Stops the loop on a wrong count, so last() is never read for a dialog from another case.
        ASSERT_EQ(dialogs.requests().size() - before, std::size_t(c.dialogs));
        if (c.dialogs)
            EXPECT_EQ(dialogs.last().message, QStringLiteral("Unable to read the settings data"));
    }
}

// displayFor maps a value and its type to what the row shows. Type 0 maps 0, 1, 2 and -1 to the
// four lights, and type 1 shows the value as text. Type 2 inverts a boolean: true is none and
// false is available. Type 3 shows 0 as available. Type 4 reads "TRUE" and "false" ignoring case
// and falls back to text for anything else, e.g. "maybe".
TEST_F(InfopanelTest, SettingRowsShowValuesByType)
{
    using S = settingsView::status;
    struct Case {
        QVariant value;
        qint64 type;
        settingsView::Display shown;
    };
    const Case cases[] = {
        {0, 0, {false, {}, S::none}},          {1, 0, {false, {}, S::available}},
        {2, 0, {false, {}, S::asleep}},        {-1, 0, {false, {}, S::partial}},
        {"3 min", 1, {true, "3 min", S::none}}, {true, 2, {false, {}, S::none}},
        {false, 2, {false, {}, S::available}}, {0, 3, {false, {}, S::available}},
        {"TRUE", 4, {false, {}, S::available}}, {"false", 4, {false, {}, S::none}},
        {"maybe", 4, {true, "maybe", S::none}},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the trace is built from the value and the type.
        SCOPED_TRACE(c.value.toString().toStdString() + " type " + std::to_string(c.type));
        EXPECT_EQ(settingsView::displayFor(c.value, c.type), c.shown);
    }
}

// contextualHelpPage(false) gives the record's page and contextualHelpPage(true) the suggested
// one. In these cases they differ only for a sleep woken by an unlisted reason, which gets the
// screen-off page but index.html as its suggestion. Notes pick their page by type number. Other
// records pick it by title, matched regardless of case, and sleeps and insomnia records also by
// wake reason. The suggestions button shows exactly when the suggestion is not index.html.
TEST_F(InfopanelTest, HelpPagesOfEachRecord)
{
    // Makes a note at 09:00 whose type alone picks its page.
    auto note = [](qint64 type) {
        return std::make_shared<shChartNote>(QStringLiteral("n"), fw::Date(2024, 6, 11, 9, 0, 0), 20, type, QImage());
    };
    auto sleepWokenBy = [](const QString& reason) {
        auto sleep = makeSleep(QStringLiteral("screen off"));
        sleep->wakeReason = reason;
        return sleep;
    };
    auto insomnia = [](const QString& reason) {
        auto darkWake = makeDarkWake(QStringLiteral("Insomnia"), nullptr);
        darkWake->wakeReason = reason;
        return darkWake;
    };
    struct Case {
        const char* name;
        std::shared_ptr<shChartTimedItem> item;
        QString page;
        QString suggested;
    };
    const QString index = QStringLiteral("index.html");
    const Case cases[] = {
        {"nothing", nullptr, index, index},
        {"bluetooth note", note(15), "commonProblems/bluetoothWake.html", "commonProblems/bluetoothWake.html"},
        {"siri note", note(17), "commonProblems/siriWake.html", "commonProblems/siriWake.html"},
        {"notification note", note(11), "itemsOfInterest/notificationWake.html",
         "itemsOfInterest/notificationWake.html"},
        {"thermal note", note(14), "itemsOfInterest/darkWakeThermalEmergency.html",
         "itemsOfInterest/darkWakeThermalEmergency.html"},
        {"automated wake note", note(10), index, index},
        {"charger note", note(12), index, index},
        {"did not sleep, other case", makeDarkWake(QStringLiteral("did not SLEEP"), nullptr),
         "itemsOfInterest/didnotsleep.html", "itemsOfInterest/didnotsleep.html"},
        {"long insomnia", makeDarkWake(QStringLiteral("Long Insomnia"), nullptr), "itemsOfInterest/longInsomnia.html",
         "itemsOfInterest/longInsomnia.html"},
        {"excessive", makeSleep(QStringLiteral("Excessive Insomnia")), "itemsOfInterest/excessiveInsomnia.html",
         "itemsOfInterest/excessiveInsomnia.html"},
        {"bluetooth ache", makeDarkWake(QStringLiteral("Bluetooth Ache"), nullptr),
         "itemsOfInterest/bluetoothAche.html", "itemsOfInterest/bluetoothAche.html"},
        {"adaptive standby", makeDarkWake(QStringLiteral("Adaptive Standby Wake"), nullptr),
         "itemsOfInterest/adaptiveStandbyWake.html", "itemsOfInterest/adaptiveStandbyWake.html"},
        {"notification dark wake", makeDarkWake(QStringLiteral("Notification Wake"), nullptr),
         "itemsOfInterest/notificationWake.html", "itemsOfInterest/notificationWake.html"},
        {"insta-wake", makeSleep(QStringLiteral("Insta-wake")), "commonProblems/wakeDirectlyAfterSleep.html",
         "commonProblems/wakeDirectlyAfterSleep.html"},
        {"insufficient data", makeDarkWake(QStringLiteral("Insuffcient Data"), nullptr),
         "commonProblems/adminAccount.html", "commonProblems/adminAccount.html"},
        {"sleep woken by a notification", sleepWokenBy("Notification Wake"), "itemsOfInterest/notificationWake.html",
         "itemsOfInterest/notificationWake.html"},
        {"sleep woken by bluetooth", sleepWokenBy("bluetooth"), "commonProblems/bluetoothWake.html",
         "commonProblems/bluetoothWake.html"},
        {"sleep woken by siri", sleepWokenBy("Siri"), "commonProblems/siriWake.html", "commonProblems/siriWake.html"},
        {"sleep woken otherwise", sleepWokenBy("EC.LidOpen"), "interface/infoPanelScreenOff.html", index},
        {"network insomnia", insomnia("EC.ARPT/x"), "itemsOfInterest/networkWakes.html",
         "itemsOfInterest/networkWakes.html"},
        {"other insomnia", insomnia("RTC"), index, index},
        {"unusual insomnia", makeSleep(QStringLiteral("Unusual Insomnia")), index, index},
    };
    InfopanelTestAccess access(*panel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item is set without a rebuild, so only the help lookup and the layout below see the
        // new item.
        access.show(c.item);
        EXPECT_EQ(panel->contextualHelpPage(false), c.page);
        EXPECT_EQ(panel->contextualHelpPage(true), c.suggested);
        // Layout runs so that the button's visibility reflects the item just set.
        access.layout();
        EXPECT_EQ(panel->suggestionsButton()->isVisibleTo(panel), c.suggested != index);
    }
}

// The sleep gets insomnia figures, two wake reasons and a text dump of assertions, and is shown
// through setChartItem, which rebuilds header, gauge and rows together.
TEST_F(InfopanelTest, ASleepShowsItsHeaderReasonsAndFilteredAssertions)
{
    auto sleep = makeSleep();
    sleep->insomniaPercent = 0.25;
    sleep->insomniaReasons = {{3, QStringLiteral("RTC")}, {1, QStringLiteral("EC.LidOpen")}};
    sleep->assertions = QStringLiteral(
        "Listed by owning process:\n"
        "   pid 405(coreaudiod): [0x0001] 00:03:11 PreventUserIdleSystemSleep named: \"audio\"\n"
        "   pid 77(screensharingd): [0x0002] 00:01:00 PreventUserIdleDisplaySleep named: \"share\"\n"
        "   pid 78(screensharingd): [0x0003] 00:01:00 UserIsActive named: \"share\"\n"
        "Kernel Assertions: 0x4=USB\n"
        "   id=500  level=255 0x4=USB mod=1/1/24, 10:00 PM description=com.apple.usb owner=Keyboard\n");
    int changes = 0;
    // The changed callback counts rebuilds: one for the record and one more for the reset to
    // nullptr.
    panel->changed = [&changes] { ++changes; };
    panel->setChartItem(sleep);
    EXPECT_EQ(changes, 1);
    // The header text may hold paragraph separators as well as newlines, so both are turned into a
    // single list of lines.
    const QStringList lines = panel->summaryText().split(QChar::ParagraphSeparator).join('\n').split('\n');
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], "Screen Off");
    EXPECT_EQ(lines[1], "");
    EXPECT_TRUE(lines[2].startsWith("Started\t")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("Ended\t"));
    EXPECT_TRUE(lines[4].startsWith("Duration\t"));
    EXPECT_EQ(lines[5], "Power Source\tAC Power");
    // The gauge is set from the record's insomnia figures. It reads 900 here and keeps that value
    // after the reset below.
    EXPECT_DOUBLE_EQ(panel->insomniaGauge()->currentValue(), 900);
    // Screen sharing's process assertions and the kernel's stay; the type filter then
    // drops the display-sleep preventer.
    EXPECT_EQ(rowKinds(*panel).left(5), QStringLiteral("WWPHS"));
    // Wake-reason rows keep the given order, so RTC with count 3 comes first, and each carries the
    // sleep's UUID.
    EXPECT_EQ(qobject_cast<infoPanelWakeReasonView*>(panel->listItems()[0])->valueLabel().QLabel::text(), "3");
    EXPECT_EQ(qobject_cast<infoPanelWakeReasonView*>(panel->listItems()[0])->sessionID, "SLEEP-UUID");
    // The process row shows a friendly name instead of the raw process name from the dump.
    EXPECT_EQ(qobject_cast<processAssertionView*>(panel->listItems()[2])->nameLabel().QLabel::text(),
              "Screen Sharing");
    // The settings header closes the list (the empty snapshot gives it no rows).
    EXPECT_EQ(rowKinds(*panel), QStringLiteral("WWPHSH"));

    // Clearing the item empties the rows and the header text and fires changed again, but leaves
    // the gauge at its last value.
    panel->setChartItem(nullptr);
    EXPECT_TRUE(panel->listItems().empty());
    EXPECT_TRUE(panel->summaryText().isEmpty());
    EXPECT_EQ(changes, 2);
    EXPECT_DOUBLE_EQ(panel->insomniaGauge()->currentValue(), 900);
}

// Test double whose activity assertions come from a list the test fills, so a full wake's rows can
// be checked with chosen data.
class activityDarkWake : public shChartDarkWake {
public:
    using shChartDarkWake::shChartDarkWake;
    pmAssertionList summerizeActivityAssertions() override { return activityList; }
    pmAssertionList activityList;
};

// Display-wake assertions move to the front in their original order (D1 before D2), and the rest
// follow in theirs (A, B, C): a stable split by type.
TEST_F(InfopanelTest, AFullWakePutsDisplayWakesFirst)
{
    auto sleep = makeSleep();
    auto darkWake = std::make_shared<activityDarkWake>(QStringLiteral("Insomnia"), fw::Date(2024, 6, 11, 3, 0, 0),
                                                       fw::Date(2024, 6, 11, 3, 5, 0), 12, QString(), sleep);
    darkWake->wakeReason = QStringLiteral("RTC");
    darkWake->sleepReason = QStringLiteral("Idle");
    for (const char* name : {"A", "D1", "B", "D2", "C"})
        darkWake->activityList.push_back(processAssertion(
            QStringLiteral("proc") + name, name[0] == 'D' ? QStringLiteral("DisplayWake") : QStringLiteral("UserIsActive")));
    // Set on the panel before showing, so the portable settings lists apply.
    panel->isMacBook = true;
    panel->setChartItem(darkWake);
    QStringList names;
    for (infoPanelInfoListItem* row : panel->listItems())
        if (auto* process = qobject_cast<processAssertionView*>(row))
            names << process->nameLabel().QLabel::text();
    EXPECT_EQ(names, (QStringList{"procD1", "procD2", "procA", "procB", "procC"}));
    // The reason under its friendly name.
    EXPECT_TRUE(panel->summaryText().contains("Woken by\t" + wakeReasonNaming::friendlyName("RTC")));
    EXPECT_TRUE(panel->summaryText().contains("Sleep by\tIdle"));
    EXPECT_FALSE(panel->summaryText().contains("AC Power\n")) << "no battery line for a short dark wake";
}

// The panel, 900 high, sits in a scroll area 200 high. One downward wheel notch (angle delta -120)
// sent to the header's viewport must scroll the area and leave the header's own scroll bar at 0.
TEST_F(InfopanelTest, TheWheelOverTheHeaderScrollsTheEnclosingView)
{
    QScrollArea area;
    area.resize(300, 200);
    // The area takes ownership through setWidget, so the panel is deleted with the area.
    auto* enclosed = new Infopanel(nullptr);
    area.setWidget(enclosed);
    area.show();
    enclosed->setChartItem(makeSleep());
    // Resized after the item is set, so the panel is surely taller than the area.
    enclosed->resize(300, 900);
    QApplication::processEvents();
    QWidget* header = enclosed->TextArea1()->viewport();
    const QPoint at = header->rect().center();
    QWheelEvent wheel(at, header->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(header, &wheel);
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
    EXPECT_EQ(enclosed->TextArea1()->verticalScrollBar()->value(), 0);
}

// Test double whose activity lookup throws, which breaks off a rebuild partway through.
class failingDarkWake : public shChartDarkWake {
public:
    using shChartDarkWake::shChartDarkWake;
    pmAssertionList summerizeActivityAssertions() override { throw std::runtime_error("broken activity"); }
};

TEST_F(InfopanelTest, AFailedRebuildLeavesNoBatchOfHeaderChangesOpen)
{
    auto failing = std::make_shared<failingDarkWake>(QStringLiteral("Insomnia"), fw::Date(2024, 6, 11, 3, 0, 0),
                                                     fw::Date(2024, 6, 11, 3, 5, 0), 12, QString(), nullptr);
    // The exception reaches the caller; the rest of the test checks that the panel still works
    // afterwards.
    EXPECT_THROW(panel->setChartItem(failing), std::runtime_error);
    // The text view hears of changes only when their batch ends.
    QTextDocument* document = panel->TextArea1()->document();
    int changes = 0;
    // Connected after the failure, so only the next rebuild's changes are counted. A count of zero
    // would mean the earlier batch was never closed.
    QObject::connect(document, &QTextDocument::contentsChanged, [&changes] { ++changes; });
    panel->setChartItem(makeSleep());
    EXPECT_GT(changes, 0);
    // A header taller than 60 shows the new text was laid out and the text area resized to it.
    EXPECT_GT(panel->TextArea1()->height(), 60);
}

// A did-not-sleep dark wake inside a sleep woken by EC.LidOpen shows the parent's wake reason. By
// default the filter hides its MagicWake kernel assertion and leaves header, process row, header.
// With every assertion shown, the Wake on LAN row returns.
TEST_F(InfopanelTest, ShowingEveryAssertionBringsBackAHiddenWakeOnLAN)
{
    auto sleep = makeSleep();
    sleep->wakeReason = QStringLiteral("EC.LidOpen");
    auto darkWake = makeDarkWake(QStringLiteral("DID NOT SLEEP"), sleep);
    darkWake->possibleCauses = {kernelAssertion(QStringLiteral("MagicWake"), QStringLiteral("en0"), QStringLiteral("o")),
                                processAssertion(QStringLiteral("proc"), QStringLiteral("PreventUserIdleSystemSleep"))};
    panel->setChartItem(darkWake);
    EXPECT_EQ(settingRows(*panel), QStringList{});
    EXPECT_EQ(rowKinds(*panel), QStringLiteral("HPH"));
    EXPECT_TRUE(panel->summaryText().contains("Woken by\tEC.LidOpen"));
    EXPECT_EQ(darkWake->possibleCauses.size(), 2U) << "the record's own list stays whole";

    // Static and reset by TearDown; the same record is shown again under the new setting.
    Infopanel::setShowAllAssertions(true);
    panel->setChartItem(darkWake);
    EXPECT_EQ(settingRows(*panel), QStringList{"en0=Wake on LAN"});
}

// A 6-minute insufficient-data dark wake shows no rows and a gauge of 6 × 60 = 360. The header
// ends with the warning in a hanging indent: left margin 20, first-line indent -20. A further
// error is added after the warning rather than replacing it.
TEST_F(InfopanelTest, InsufficientDataEndsTheHeaderWithTheWarning)
{
    panel->setChartItem(makeDarkWake(QStringLiteral("Insuffcient Data"), nullptr, 6));
    EXPECT_TRUE(panel->listItems().empty());
    EXPECT_DOUBLE_EQ(panel->insomniaGauge()->currentValue(), 360);
    const QTextBlock last = panel->TextArea1()->document()->lastBlock();
    EXPECT_EQ(last.text(), Infopanel::kErrorMessageInsuffcientData());
    EXPECT_EQ(last.blockFormat().leftMargin(), 20);
    EXPECT_EQ(last.blockFormat().textIndent(), -20);
    InfopanelTestAccess(*panel).error(QStringLiteral("second"));
    EXPECT_EQ(panel->TextArea1()->document()->lastBlock().text(), "second");
    EXPECT_EQ(panel->TextArea1()->document()->lastBlock().previous().text(), Infopanel::kErrorMessageInsuffcientData());
}

// A note's header starts with "Note" and a blank line and ends with its text after a blank line.
// Without a parent the note shows no rows and no gauge. With a parent sleep that has settings, and
// isMacBook set, the rows come from the parent's snapshot in the order wifi, bluetooth, tasks,
// then Wake On LAN.
TEST_F(InfopanelTest, ANoteShowsItsTextAndItsSleepsSettings)
{
    auto note = std::make_shared<shChartNote>(QStringLiteral("line one\nline two"), fw::Date(2024, 6, 11, 9, 5, 0), 20,
                                              13, QImage());
    panel->setChartItem(note);
    const QString text = panel->summaryText();
    EXPECT_TRUE(text.startsWith("Note\n\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n\nline one\nline two"));
    EXPECT_TRUE(panel->listItems().empty());
    EXPECT_FALSE(panel->insomniaGauge()->isVisibleTo(panel));

    auto parent = makeSleep();
    // The parent's snapshot holds one real setting and a status for the pseudo-settings.
    parent->settings = plist(QStringLiteral("<key>Wake On LAN</key><integer>1</integer>") + plistStatus(0x4));
    note->parent = parent;
    panel->isMacBook = true;
    panel->setChartItem(note);
    EXPECT_EQ(settingRows(*panel), (QStringList{settingName("NCWifiRadioStatus") + "=0",
                                                settingName("NCBluetoothRadioStatus") + "=1",
                                                settingName("NocturoBackgroundTasksDelayed") + "=0",
                                                settingName("Wake On LAN") + "=1"}));
}

// A history file from outside: a wake reason that looks like markup and a snapshot that
// cannot be read.
TEST(InfopanelHistoryFile, HostileTextsShowLiterallyAndABrokenSnapshotGivesTheDialog)
{
    // Builds a history with one sleep whose settings are a broken plist and whose wake reason,
    // like its dark wake's reason, is markup-like text, then opens the full history viewer on it.
    testsupport::HistoryFixture live;
    const QString hostile = QStringLiteral("<b>x</b>'");
    testsupport::sleepDetails details;
    details.settings = QStringLiteral("<?xml version=\"1.0\"?><plist><dict><key>oops");
    details.wakeReason = hostile;
    const QString uuid = live.addSleep(fw::Date(2024, 6, 14, 23, 0, 0), fw::Date(2024, 6, 15, 7, 0, 0), details);
    live.addDarkWake(uuid, fw::Date(2024, 6, 15, 3, 0, 0), fw::Date(2024, 6, 15, 3, 4, 0), hostile);
    // Data version stored in the fixture's database before the viewer reads it.
    live.database().dataVersion = 11;

    // Local application that reports a tracker and hands out the fixture's database, so the viewer
    // loads the fixture's records.
    class liveApplication : public historyApplication {
    public:
        bool hasTracker() const override { return true; }
        nocturoDatabase* trackerDatabase() const override { return database; }
        nocturoDatabase* database = nullptr;
    } app;
    app.database = &live.database();
    historyWindowScope scope(app, kInfopanelNow);
    Foundation::init();
    fw::ScriptedDialogs dialogs;
    auto* window = fw::Window::create<sleepHistoryViewer>();
    window->makeMainWindow();
    window->show();
    QApplication::processEvents();
    calendarViewLTR* calendar = window->calendarView1();
    std::shared_ptr<shChartGroup> sleep;
    // Takes the last screen-off group, then replaces it with the last screen event among items of
    // interest if there is one.
    for (const auto& group : calendar->screenOff)
        sleep = group;
    for (const auto& group : calendar->itemsOfInterest)
        if (std::dynamic_pointer_cast<shChartScreenEvent>(group))
            sleep = group;
    ASSERT_TRUE(sleep);
    // Selecting in the calendar is what puts the record into the viewer's panel; the next line
    // checks it arrived.
    calendar->setSelectedItem(sleep);
    Infopanel* panel = window->Infopanel1();
    ASSERT_EQ(panel->chartItem(), sleep);
    // Exactly one dialog: showing the sleep reads its broken snapshot once.
    ASSERT_EQ(dialogs.requests().size(), 1U);
    EXPECT_EQ(dialogs.last().message, QStringLiteral("Unable to read the settings data"));
    EXPECT_TRUE(panel->summaryText().contains(hostile)) << panel->summaryText().toStdString();
    auto* reason = qobject_cast<infoPanelWakeReasonView*>(panel->listItems().front());
    ASSERT_TRUE(reason);
    // The label shows the reason as plain text, so the markup appears literally. The tooltip is
    // rich text and holds the reason HTML-escaped.
    EXPECT_EQ(reason->reasonLabel().textFormat(), Qt::PlainText);
    EXPECT_EQ(reason->reasonLabel().QLabel::text(), hostile);
    EXPECT_TRUE(Qt::mightBeRichText(reason->toolTip()));
    EXPECT_TRUE(reason->toolTip().contains(hostile.toHtmlEscaped()));
    // NOCTURO_BINARY_DIR comes from the build; the folder is created before the grab is saved.
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(panel->grab().save(folder + QStringLiteral("/infopanelHostile.png")));
}

// Renders four records: the sleep with settings and battery text, a 40-minute did-not-sleep, a
// 20-minute full wake with a network wake reason, and a note under the sleep. Each is drawn in the
// light theme and then in the dark one.
TEST_F(InfopanelTest, Screenshots)
{
    auto sleep = makeSleep();
    sleep->insomniaPercent = 0.12;
    sleep->insomniaReasons = {{4, QStringLiteral("RTC")}, {2, QStringLiteral("EC.LidOpen")}};
    sleep->settings = plist(QStringLiteral("<key>Wake On LAN</key><integer>1</integer><key>TCPKeepAlivePref</key>"
                                           "<integer>0</integer>") +
                            plistStatus(0x20 | 0x40 | 0x2000 | 0x100000));
    sleep->batteryInfo = QStringLiteral("Battery: 80% to 78%");
    auto didNotSleep = makeDarkWake(QStringLiteral("DID NOT SLEEP"), sleep, 40);
    didNotSleep->possibleCauses = {processAssertion(QStringLiteral("backupd"), QStringLiteral("PreventUserIdleSystemSleep")),
                                   kernelAssertion(QStringLiteral("USB"), QStringLiteral("d"), QStringLiteral("Keyboard"))};
    auto fullWake = std::make_shared<activityDarkWake>(QStringLiteral("Long Insomnia"), fw::Date(2024, 6, 11, 3, 0, 0),
                                                       fw::Date(2024, 6, 11, 3, 20, 0), 12, QString(), sleep);
    fullWake->wakeReason = QStringLiteral("EC.ARPT/en0");
    fullWake->activityList = {processAssertion(QStringLiteral("WindowServer"), QStringLiteral("DisplayWake")),
                              processAssertion(QStringLiteral("mds"), QStringLiteral("BackgroundTask"))};
    auto note = std::make_shared<shChartNote>(QStringLiteral("Changed the energy settings."),
                                              fw::Date(2024, 6, 11, 9, 5, 0), 20, 13, QImage());
    note->parent = sleep;
    const std::pair<const char*, std::shared_ptr<shChartTimedItem>> records[] = {
        {"Sleep", sleep}, {"DidNotSleep", didNotSleep}, {"FullWake", fullWake}, {"Note", note}};
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        // toggleTheme flips the theme, so it is called only when the current one differs from the
        // one wanted.
        if (dark != KIV::isDark(*window))
            KIV::toggleTheme(*window);
        for (const auto& [name, record] : records) {
            SCOPED_TRACE(name);
            panel->setChartItem(record);
            // The window is resized to the panel's height, so each grab holds the whole panel.
            window->resize(300, panel->height());
            QApplication::processEvents();
            // Files are named infopanel<record><Light or Dark>.png.
            const QString file = folder + QStringLiteral("/infopanel%1%2.png").arg(name, dark ? "Dark" : "Light");
            EXPECT_TRUE(window->grab().save(file));
        }
    }
}

}
