// The overview panel: its layout pass, the statistic lines and gauge values of a period,
// the sections of rows and their refill, the setting rows of a snapshot, the wheel over
// the text, and screenshots.
#include "historyWindowScope.h"

#include "bridge/Foundation.h"
#include "controls/gauges/KLDailyAverageGauge.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/Label.h"
#include "fw/ui/TextArea.h"
#include "fw/ui/Window.h"
#include "history/calendar/calendarViewLTR.h"
#include "history/overview/overViewPanel.h"
#include "history/rows/IOIGroupView.h"
#include "history/rows/infoPanelInfoListItem.h"
#include "history/rows/infoPanelWakeReasonView.h"
#include "history/rows/settingsView.h"
#include "kit/ui/KIVAppearance.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/recordedsettings/settingsText.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

// Gives the tests direct calls to addListItem, updateLayout and addSettingsToPanel, so rows and
// layout can be driven without a full period.
class overViewPanelTestAccess {
public:
    explicit overViewPanelTestAccess(overViewPanel& panel) : panel(panel) {}
    void add(infoPanelInfoListItem* row) { panel.addListItem(row); }
    void layout() { panel.updateLayout(); }
    void settings(const QString& snapshot, const QStringList& keys) { panel.addSettingsToPanel(snapshot, keys); }
    overViewPanel& panel;
};

namespace {

// A fixed "now" for historyWindowScope, so the window does not depend on the real date.
const fw::Date kOverviewNow(2024, 6, 16, 12, 0, 0);

class overviewTestWindow : public fw::Window {
public:
    overviewTestWindow()
    {
        // The 400-high scroller inside the 700-high window is shorter than a busy panel, which the
        // wheel test needs for a scroll range above zero.
        resize(300, 700);
        scroller = new QScrollArea(this);
        scroller->setGeometry(0, 0, 300, 400);
        // A control of the window, so that it opens with it, then the scroller's document.
        panel = new overViewPanel(this);
        panel->setObjectName(QStringLiteral("overViewPanel1"));
        scroller->setWidget(panel);
    }
    QScrollArea* scroller = nullptr;
    overViewPanel* panel = nullptr;
};

QString overviewTestDuration(double seconds)
{
    // Builds the expected durations with the same formatter the tests compare against. For
    // example, 900 seconds gives "15m".
    return Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
        seconds, Foundation::NSDateComponentsFormatterUnitsStyleAbbreviated, false, false);
}

infoPanelInfoListItem* overviewTestRow(QWidget* parent, bool coloured, int height)
{
    // A coloured row is an infoListItemWithBGColor, which the layout test checks for alternating
    // background colours. A plain row is skipped by that check.
    infoPanelInfoListItem* row = coloured ? new infoListItemWithBGColor(parent) : new infoPanelInfoListItem(parent);
    // 262 is the list's full width, which a narrower sidebar shrinks.
    row->resize(262, height);
    return row;
}

std::shared_ptr<shChartScreenEvent> overviewTestSleep(int day, const QString& title = QStringLiteral("Screen Off"))
{
    // Each item runs from 23:00 on the day to 07:00 the next, eight hours, with the day number as
    // its fourth argument.
    return std::make_shared<shChartScreenEvent>(title, fw::Date(2024, 6, day, 23, 0, 0),
                                                fw::Date(2024, 6, day + 1, 7, 0, 0), day, QString());
}

// What a row shows: its class and its first label's text.
QString overviewTestDescribe(infoPanelInfoListItem* row)
{
    // Headers and reasons are checked before the group cast. Any other row falls through to "row".
    if (auto* header = qobject_cast<infoListHeader*>(row))
        return QStringLiteral("header ") + header->caption().QLabel::text();
    if (auto* reason = qobject_cast<infoPanelWakeReasonView*>(row))
        return QStringLiteral("reason ") + reason->reasonLabel().QLabel::text() + QStringLiteral(" ") +
               reason->valueLabel().QLabel::text();
    if (dynamic_cast<IOIGroupView*>(row))
        return QStringLiteral("group");
    return QStringLiteral("row");
}

class OverviewPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        Foundation::init();
        window = fw::Window::create<overviewTestWindow>();
        window->show();
        QApplication::processEvents();
        panel = window->panel;
    }

    // A period of three problem groups in two titles, two dark-wake reasons and two
    // screen-wake reasons.
    static std::shared_ptr<aggregatedDataObject> busyPeriod()
    {
        auto data = std::make_shared<aggregatedDataObject>();
        // Four wakes over eight hours of screen-off time is 0.5 per hour.
        data->wakeUpsTotalCount = 4;
        data->screenOffTimeTotal = 8 * 3600;
        data->wakeupTimeAveragePercent = 0.05;
        for (int day = 0; day < 14; ++day)
            data->dailyAverages.append({QVariant(day == 3 ? 28800.0 : 0.0), QVariant(day == 3 ? 3600.0 : 0.0)});
        // Counts 3 and 1 out of 4 make the reason rows read 75% and 25%.
        data->insomniaWakeReasons = {{QVariant(3), QVariant(QStringLiteral("RTC (Alarm)"))},
                                     {QVariant(1), QVariant(QStringLiteral("EC.LidOpen"))}};
        calendarViewLTR::screenItemCollection keyboard{overviewTestSleep(10), overviewTestSleep(11)};
        calendarViewLTR::screenItemCollection lid{overviewTestSleep(12)};
        data->screenWakeReasons = {{QVariant(QStringLiteral("Keyboard")), QVariant::fromValue(keyboard)},
                                   {QVariant(QStringLiteral("Lid")), QVariant::fromValue(lid)}};
        return data;
    }
    static QList<overViewPanel::groupCollection> busyGroups()
    {
        overViewPanel::groupCollection longWakes{overviewTestSleep(1, QStringLiteral("Long Insomnia")),
                                                 overviewTestSleep(2, QStringLiteral("Long Insomnia")),
                                                 overviewTestSleep(3, QStringLiteral("Long Insomnia"))};
        overViewPanel::groupCollection noSleep{overviewTestSleep(4, QStringLiteral("DID NOT SLEEP"))};
        // Two collections give two group rows under Potential Problems, though the first holds
        // three items.
        return {longWakes, noSleep};
    }

    historyApplication app;
    historyWindowScope scope{app, kOverviewNow};
    overviewTestWindow* window = nullptr;
    overViewPanel* panel = nullptr;
};

TEST_F(OverviewPanelTest, LayoutStacksTextGaugeAndRowsAndAlternatesAcrossHeaders)
{
    struct Row {
        bool coloured;
        int height;
    };
    struct Case {
        const char* name;
        int textHeight;
        std::vector<Row> rows;
        int gaugeTop, listTop, listHeight, panelHeight;
        // Coloured rows alternate starting at Base, and uncoloured header rows do not restart the
        // count. In the third case, the second coloured row is therefore AlternateBase.
        std::vector<int> colourIndices;  // per coloured row: 0 Base, 1 AlternateBase
    };
    const Case cases[] = {
        {"no rows", 100, {}, 126, 198, 0, 218, {}},
        {"header and row", 100, {{false, 30}, {true, 40}}, 126, 198, 74, 292, {0}},
        {"alternation runs on across headers", 50, {{false, 30}, {true, 24}, {false, 30}, {true, 24}}, 76, 148, 116, 284,
         {0, 1}},
    };
    overViewPanelTestAccess access(*panel);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // An empty overview resets the panel and its rows before each case adds its own.
        panel->setOverview(std::make_shared<aggregatedDataObject>(), {});
        panel->TextArea1()->resize(panel->TextArea1()->width(), test.textHeight);
        std::vector<infoPanelInfoListItem*> rows;
        for (const Row& row : test.rows) {
            rows.push_back(overviewTestRow(panel->infoListGroup(), row.coloured, row.height));
            access.add(rows.back());
        }
        access.layout();
        EXPECT_EQ(panel->dailyAverages()->y(), test.gaugeTop);
        EXPECT_EQ(panel->infoListGroup()->y(), test.listTop);
        EXPECT_EQ(panel->infoListGroup()->height(), test.listHeight);
        EXPECT_EQ(panel->height(), test.panelHeight);
        int y = 0;
        std::size_t coloured = 0;
        for (infoPanelInfoListItem* row : rows) {
            EXPECT_EQ(row->y(), y);
            // Each row starts 2 below the previous row's bottom.
            y += row->height() + 2;
            if (auto* withColour = qobject_cast<infoListItemWithBGColor*>(row)) {
                ASSERT_LT(coloured, test.colourIndices.size());
                const auto role = test.colourIndices[coloured++] == 0 ? QPalette::Base : QPalette::AlternateBase;
                EXPECT_EQ(withColour->backgroundColor(), panel->palette().color(role));
            }
        }
    }
}

TEST_F(OverviewPanelTest, ANarrowerSidebarNarrowsTextAndRowsButNotTheGauge)
{
    panel->setOverview(busyPeriod(), busyGroups());
    // Narrowing the panel by 15 from its 300 wide window narrows the text (259) and the rows (262)
    // by 15. The gauge stays 260 wide.
    panel->resize(285, panel->height());
    EXPECT_EQ(panel->TextArea1()->width(), 259 - 15);
    EXPECT_EQ(panel->infoListGroup()->width(), 262 - 15);
    EXPECT_EQ(panel->listItems().front()->width(), 262 - 15);
    EXPECT_EQ(panel->dailyAverages()->width(), 260);
}

TEST_F(OverviewPanelTest, StatisticLinesOfAPeriod)
{
    struct Case {
        const char* name;
        qint64 count;
        double screenOff;
        double share;
        QString insomnia;
        QString share100;
    };
    const Case cases[] = {
        {"no data", 0, 0, 0, "Insomnia\t0 times, 0.0 per hour", "0.0%"},
        {"dark wakes without screen-off time", 3, 0, 0, "Insomnia\t3 times, 0.0 per hour", "0.0%"},
        {"a twentieth awake", 4, 8 * 3600, 0.05, "Insomnia\t4 times, 0.5 per hour", "5.0%"},
        {"a quarter awake, digit groups", 12345, 36000, 0.25, "Insomnia\t12,345 times, 1234.5 per hour", "25.0%"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        aggregatedDataObject data;
        data.wakeUpsTotalCount = test.count;
        data.screenOffTimeTotal = test.screenOff;
        data.wakeupTimeAveragePercent = test.share;
        const QStringList expected{
            QStringLiteral("Screen Off\t") + overviewTestDuration(test.screenOff), test.insomnia,
            QStringLiteral(" \t") + overviewTestDuration(test.share * 3600) + QStringLiteral(" per hour (") +
                test.share100 + QStringLiteral(")"),
            QStringLiteral(" \t") + overviewTestDuration(test.share * 86400) + QStringLiteral(" per day.")};
        EXPECT_EQ(overViewPanel::statisticLines(data), expected);
    }
    // Checks the formatter itself: a quarter of an hour, 900 seconds, reads "15m".
    EXPECT_EQ(overviewTestDuration(0.25 * 3600), QStringLiteral("15m"));
}

TEST_F(OverviewPanelTest, GaugeValuesPerDay)
{
    using Pairs = QList<aggregatedDataObject::Pair>;
    struct Case {
        const char* name;
        std::vector<double> previous;
        Pairs days;
        std::vector<double> expected;
    };
    std::vector<double> fourteenZeros(14, 0.0);
    std::vector<double> eighth = fourteenZeros;
    // For a day of {28800, 3600}, the value is 3600 / 28800 = 0.125. The day before, with no
    // screen-off time, gives 0.
    eighth[1] = 0.125;
    std::vector<double> keptTail(14, 0.5);
    // Only day 0 comes from the period, {10, 0}, which gives 0. The other thirteen days keep the
    // earlier 0.5.
    keptTail[0] = 0;
    Pairs fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen.append({QVariant(100.0), QVariant(50.0)});
    const Case cases[] = {
        {"no days", {}, {}, fourteenZeros},
        {"share of a day; no screen-off time gives 0",
         {},
         {{QVariant(0.0), QVariant(600.0)}, {QVariant(28800.0), QVariant(3600.0)}},
         eighth},
        {"days the period lacks keep their values", std::vector<double>(14, 0.5), {{QVariant(10.0), QVariant(0.0)}},
         keptTail},
        {"at most fourteen days", {}, fifteen, std::vector<double>(14, 0.5)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(overViewPanel::gaugeAverages(test.previous, test.days), test.expected);
    }
}

TEST_F(OverviewPanelTest, AnEmptyPeriodShowsItsTextAndTheGaugeAtTenPercentAndNoRows)
{
    panel->setOverview(std::make_shared<aggregatedDataObject>(), {});
    const QStringList lines = panel->overviewText().split(QLatin1Char('\n'));
    // Six lines: a title, a blank line, then the four statistic lines of an empty period.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Overview"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines.mid(2), overViewPanel::statisticLines(aggregatedDataObject()));
    EXPECT_EQ(panel->dailyAverages()->averages, std::vector<double>(14, 0.0));
    // With nothing to show, the gauge's scale stays at 10%, which its top label also reads.
    EXPECT_DOUBLE_EQ(panel->dailyAverages()->chartHeightPercent, 0.1);
    EXPECT_EQ(panel->dailyAverages()->labelMaxValue.caption.text(), QStringLiteral("10%"));
    EXPECT_TRUE(panel->listItems().empty());
    EXPECT_EQ(panel->infoListGroup()->height(), 0);
    // The panel height follows the text, the 64 high gauge, and 44 below: 16 above the gauge, plus
    // 8 and 20 around an empty list.
    EXPECT_EQ(panel->height(), panel->TextArea1()->y() + panel->TextArea1()->height() + 64 + 44);
    EXPECT_GT(panel->TextArea1()->height(), 60);
}

TEST_F(OverviewPanelTest, SectionsListProblemsReasonsAndScreenWakesAndARefillReplacesThem)
{
    panel->setOverview(busyPeriod(), busyGroups());
    EXPECT_DOUBLE_EQ(panel->dailyAverages()->averages[3], 0.125);
    EXPECT_DOUBLE_EQ(panel->dailyAverages()->chartHeightPercent, 0.1);

    QStringList shown;
    for (infoPanelInfoListItem* row : panel->listItems())
        shown << overviewTestDescribe(row);
    // The order of sections is problems, then insomnia reasons, then screen wakes, each under its
    // own header.
    const QStringList expected{"header Potential Problems", "group", "group", "header Insomnia",
                               "reason RTC (Alarm) 75%", "reason EC.LidOpen 25%", "header Screen Wakes", "group",
                               "group"};
    EXPECT_EQ(shown, expected);
    const std::vector<infoPanelInfoListItem*> rows = panel->listItems();
    auto* reason = qobject_cast<infoPanelWakeReasonView*>(rows[4]);
    ASSERT_TRUE(reason);
    // The reason rows carry entry type 5.
    EXPECT_EQ(reason->entryType(), 5);
    auto* screenWake = dynamic_cast<IOIGroupView*>(rows[7]);
    ASSERT_TRUE(screenWake);
    // Screen wake groups show the end time and hide the duration, while problem groups do not use
    // the end time.
    EXPECT_TRUE(screenWake->useEndDateTime);
    EXPECT_TRUE(screenWake->hideDuration);
    auto* problem = dynamic_cast<IOIGroupView*>(rows[1]);
    ASSERT_TRUE(problem);
    EXPECT_FALSE(problem->useEndDateTime);
    // The second group row's colour follows the reasons' rows across two headers.
    auto* lastGroup = qobject_cast<infoListItemWithBGColor*>(rows[8]);
    EXPECT_EQ(lastGroup->backgroundColor(), panel->palette().color(QPalette::AlternateBase));
    const int fullHeight = panel->height();

    // QPointers become null when the old rows are destroyed, which the refill must do.
    std::vector<QPointer<infoPanelInfoListItem>> previous(rows.begin(), rows.end());
    auto onlyScreenWakes = busyPeriod();
    onlyScreenWakes->insomniaWakeReasons.clear();
    panel->setOverview(onlyScreenWakes, {});
    QApplication::processEvents();
    // Flushing deferred deletes lets rows removed with deleteLater be destroyed before the checks.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<infoPanelInfoListItem>& row : previous)
        EXPECT_TRUE(row.isNull());
    // With no reasons and no groups, only the screen wake header and its two groups remain.
    ASSERT_EQ(panel->listItems().size(), 3U);
    EXPECT_EQ(overviewTestDescribe(panel->listItems().front()), QStringLiteral("header Screen Wakes"));
    // The list sits 8 below the gauge even when the period shows no problems section.
    EXPECT_EQ(panel->infoListGroup()->y(), panel->dailyAverages()->y() + panel->dailyAverages()->height() + 8);
    EXPECT_LT(panel->height(), fullHeight);
}

TEST_F(OverviewPanelTest, SettingRowsOfASnapshot)
{
    struct Expected {
        QString caption;
        settingsView::Display display;
    };
    auto light = [](settingsView::status status) { return settingsView::Display{false, QString(), status}; };
    auto text = [](const QString& value) { return settingsView::Display{true, value, settingsView::status::none}; };
    const QString sleepTimer = settingsText::kSystemSleepTimerInMins();
    // A timer of 0 is warned of: the Mac never falls asleep by itself.
    const QString warnedTimer = QStringLiteral("\u26A0\uFE0F ") + sleepTimer;
    struct Case {
        const char* name;
        QString snapshot;
        QStringList keys;
        std::vector<Expected> rows;
    };
    const Case cases[] = {
        {"no keys", R"({"System Sleep Timer": 0})", {}, {}},
        {"a key twice, and in the top level and pmsettings",
         R"({"System Sleep Timer": 0, "pmsettings": {"System Sleep Timer": 10, "Display Sleep Timer": 0}})",
         {"System Sleep Timer", "Display Sleep Timer", "System Sleep Timer"},
         {{warnedTimer, text("0")},
          {sleepTimer, text("10")},
          {"Screen Off Timer (in Mins)", text("0")},
          {warnedTimer, text("0")},
          {sleepTimer, text("10")}}},
        {"status bits replace stored radio values",
         R"({"nocturo": {"NCDozoveDararOdazuvazodStatus": 816, "NCBluetoothRadioStatus": 0, "NCWifiRadioStatus": 0}})",
         {"NCBluetoothRadioStatus", "NCWifiRadioStatus"},
         {{"Bluetooth Radio", light(settingsView::status::asleep)}, {"Wi-Fi Radio", light(settingsView::status::asleep)}}},
        {"switched off but found on; on and left alone",
         R"({"nocturo": {"NCDozoveDararOdazuvazodStatus": 80}})",
         {"NCBluetoothRadioStatus", "NCWifiRadioStatus"},
         {{"Bluetooth Radio", light(settingsView::status::partial)}, {"Wi-Fi Radio", light(settingsView::status::available)}}},
        {"no status bits: stored radio values stand",
         R"({"nocturo": {"NCBluetoothRadioStatus": 1}})",
         {"NCBluetoothRadioStatus", "NCWifiRadioStatus"},
         {{"Bluetooth Radio", light(settingsView::status::available)}}},
        {"notifications inverted, lid as stored",
         R"({"dnd_prefs": {"dndDisplaySleep": true}, "AppleClamshellState": 1})",
         {"dndDisplaySleep", "AppleClamshellState"},
         {{settingsText::dndDisplaySleep(), light(settingsView::status::none)},
          {"Laptop Lid closed", light(settingsView::status::available)}}},
        {"a property list gives no rows", R"(<?xml version="1.0"?><plist><dict/></plist>)", {"System Sleep Timer"}, {}},
        {"pmsettings that is no dictionary is left out", R"({"pmsettings": [1], "Wake On LAN": 1})", {"Wake On LAN"},
         {{settingsText::WakeOnLAN(), light(settingsView::status::available)}}},
    };
    overViewPanelTestAccess access(*panel);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        panel->setOverview(std::make_shared<aggregatedDataObject>(), {});
        // Rows are added after an empty overview has cleared the list, so listItems holds only
        // setting rows.
        access.settings(test.snapshot, test.keys);
        const std::vector<infoPanelInfoListItem*> rows = panel->listItems();
        ASSERT_EQ(rows.size(), test.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto* row = qobject_cast<settingsView*>(rows[i]);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->nameLabel().QLabel::text(), test.rows[i].caption) << i;
            EXPECT_EQ(row->display(), test.rows[i].display) << i;
        }
    }
    // A key with no known caption throws std::out_of_range instead of adding a row.
    EXPECT_THROW(access.settings(QStringLiteral("{}"), {QStringLiteral("No such key")}), std::out_of_range);
}

TEST_F(OverviewPanelTest, TheWheelOverTheTextScrollsTheSidebar)
{
    panel->setOverview(busyPeriod(), busyGroups());
    // adjustSize makes the scroll area's document take the panel's full height, giving the
    // vertical bar a range.
    window->scroller->widget()->adjustSize();
    QApplication::processEvents();
    QScrollBar* bar = window->scroller->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    QWidget* viewport = panel->TextArea1()->viewport();
    const QPointF at(20, 20);
    // An angle delta of -120 on y is one wheel notch downward. It goes to the text area's
    // viewport, yet it must move the sidebar's scroll bar.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(bar->value(), 0);
}

TEST_F(OverviewPanelTest, ASecondPanelKeepsTheSharedParagraphStyle)
{
    ASSERT_TRUE(overViewPanel::ctParagraphStyle());
    // A copy is taken so that creating a second window can be compared against it. The 80 left
    // margin with a -80 indent hangs the text after the first 80 pixels.
    const QTextBlockFormat first = *overViewPanel::ctParagraphStyle();
    EXPECT_EQ(first.leftMargin(), 80);
    EXPECT_EQ(first.textIndent(), -80);
    auto* second = fw::Window::create<overviewTestWindow>();
    second->show();
    // The shared style is unchanged by the second panel.
    EXPECT_EQ(*overViewPanel::ctParagraphStyle(), first);
}

TEST_F(OverviewPanelTest, Screenshots)
{
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        // The theme is toggled only when it differs, so each pass shows the theme it names.
        if (dark != KIV::isDark(*window))
            KIV::toggleTheme(*window);
        panel->setOverview(busyPeriod(), busyGroups());
        QApplication::processEvents();
        // The panel is transparent: drawn on the sidebar's background colour.
        QImage shot(panel->size(), QImage::Format_ARGB32_Premultiplied);
        // Filling with the palette's Window colour first gives the transparent panel the
        // background it is shown on.
        shot.fill(panel->palette().color(QPalette::Window));
        panel->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/overview%1.png").arg(dark ? "Dark" : "Light")));
    }
}

}
