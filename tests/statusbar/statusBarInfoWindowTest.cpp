/*
 * Tests the status bar popover and the helpers it is built from. The pure helpers come first:
 * title layout and version text, the day name of a sleep, the warnings drawn from power settings,
 * and the geometry of an assertion cell. The rest open real popovers over the fixture's fake Mac.
 * They check that the newest sleep in a test history fills the labels and the ranking gauge. They
 * check that sleep assertions become list rows, which fade over three refreshes once released.
 * They also cover that refreshing stops when the popover closes, and that each button hands
 * control to the application.
 */
#include "statusbar/assertionCellGeometry.h"
#include "statusbar/assertionRows.h"
#include "statusbar/statusBarHandler.h"
#include "statusbar/statusBarInfoWindow.h"
#include "statusbar/statusPopoverTexts.h"

#include "statusBarFixture.h"

#include "bridge/nsCollections.h"
#include "bridge/nsSystem.h"
#include "bridge/nsValues.h"
#include "fw/Timer.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "sleepcheck/sleepCheckWindow13.h"
#include "support/HistoryFixture.h"

#include <QImage>
#include <QPainter>

namespace {

// The prefix every warning text starts with; the duration label of a short sleep gets it too.
const QString kWarning = QStringLiteral("\u26A0\uFE0F ");

class statusBarInfoWindowTest : public statusBarFixture {
protected:
    // Made through the framework's factory with transient auto-close, the same setting the
    // handler's click test finds on its popover.
    statusBarInfoWindow* openPopover()
    {
        auto* popover = fw::Window::create<statusBarInfoWindow>();
        popover->setAutoClose(KLPopover::transient);
        return popover;
    }

    // The list's values: warnings as their text, rows as "name|message|state".
    static QStringList listed(const statusBarInfoWindow& popover)
    {
        // A cell's tag holds either a warning string or a sleepPreventerRef, so the tag's type
        // decides how it is written. A row's state counts its fade steps, 0 at full strength.
        QStringList cells;
        KIVSimpleList& list = *popover.simpleList();
        for (qint64 i = 0; i <= list.listCount(); ++i) {
            const QVariant value = list.cellTag(i);
            if (value.typeId() == QMetaType::QString) {
                cells << value.toString();
                continue;
            }
            const auto row = value.value<sleepPreventerRef>();
            cells << QStringLiteral("%1|%2|%3").arg(row->processName, row->assertionName).arg(row->state);
        }
        return cells;
    }

    void setSetting(const char* key, const QJsonValue& value)
    {
        // The fake Mac's power preferences under AC Power, which the popover reads for its
        // warnings.
        mac.state().setValue({QStringLiteral("pmPreferences"), QStringLiteral("AC Power"), QString::fromLatin1(key)},
                             value);
    }

    // Settings that warn of nothing.
    void quietSettings()
    {
        setSetting("PrioritizeNetworkReachabilityOverSleep", 0);
        setSetting("Display Sleep Timer", 10);
        setSetting("System Sleep Timer", 1);
    }
};

// Builds the dictionary settingsWarnings takes. Booleans become boolean numbers and everything
// else a long long, so true and 1 arrive as different kinds of number.
ns::Ref<ns::Dictionary> settingsOf(const QVariantMap& values)
{
    auto settings = ns::make<ns::MutableDictionary>();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const ns::Ref<ns::Number> number = it.value().typeId() == QMetaType::Bool
                                               ? ns::Number::withBool(it.value().toBool())
                                               : ns::Number::withLongLong(it.value().toLongLong());
        settings->setObject(number.get(), it.key());
    }
    return settings;
}

}

TEST(statusPopoverTextsTest, LaysTheTitleOutAndWritesTheVersion)
{
    struct Case {
        double name;
        double version;
        int nameLeft;
        int versionLeft;
    };
    // Positions come out as whole pixels even for fractional widths. A name too wide to centre,
    // 170 beside 141 in 300, gets a negative left.
    for (const Case& c : {Case{62.7, 120.4, 56, 124}, Case{62, 121, 55, 123}, Case{170, 141, -8, 168}}) {
        SCOPED_TRACE(c.name);
        const auto placed = statusPopoverTexts::titleLayout(300, c.name, c.version);
        EXPECT_EQ(placed.nameLeft, c.nameLeft);
        EXPECT_EQ(placed.versionLeft, c.versionLeft);
    }
    // The build number follows in parentheses. With no version it stands alone, and with an empty
    // build the parentheses still appear.
    EXPECT_EQ(statusPopoverTexts::versionText(QStringLiteral("2.1"), QStringLiteral("7")), QStringLiteral("2.1 (7)"));
    EXPECT_EQ(statusPopoverTexts::versionText(QString(), QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(statusPopoverTexts::versionText(QStringLiteral("2.1"), QString()), QStringLiteral("2.1 ()"));
}

TEST(statusPopoverTextsTest, NamesTheDayBySleepStartAndCalendarDays)
{
    struct Case {
        const char* name;
        fw::Date start;
        fw::Date now;
        const char* text;
    };
    // The day is named from calendar days between start and now. The same day is Today. The day
    // before is Last night from 20:00 on and Yesterday before that. Any other day, the future
    // included, becomes a short date.
    const Case cases[] = {
        {"today after midnight", fw::Date(2026, 12, 14, 0, 30, 0), fw::Date(2026, 12, 14, 9, 0, 0), "Today"},
        {"yesterday at 20:00", fw::Date(2026, 12, 13, 20, 0, 0), fw::Date(2026, 12, 14, 9, 0, 0), "Last night"},
        {"yesterday at 19:59:59", fw::Date(2026, 12, 13, 19, 59, 59), fw::Date(2026, 12, 14, 9, 0, 0), "Yesterday"},
        {"two days ago", fw::Date(2026, 12, 12, 23, 0, 0), fw::Date(2026, 12, 14, 9, 0, 0), "Dec 12, '26"},
        {"in the future", fw::Date(2026, 12, 15, 1, 0, 0), fw::Date(2026, 12, 14, 9, 0, 0), "Dec 15, '26"},
        // A leap year's last day is the day before New Year, not the same day.
        {"across a leap year's end", fw::Date(2024, 12, 31, 22, 0, 0), fw::Date(2025, 1, 1, 8, 0, 0), "Last night"},
        {"a year ago to the day", fw::Date(2025, 12, 14, 9, 0, 0), fw::Date(2026, 12, 14, 9, 0, 0), "Dec 14, '25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusPopoverTexts::dayText(c.start, c.now), QString::fromUtf8(c.text));
    }
}

TEST(statusPopoverTextsTest, WarnsOfTheSettingsThatKeepTheMacAwake)
{
    struct Case {
        const char* name;
        QVariantMap settings;
        QStringList warnings;
    };
    const QString network = kWarning + QStringLiteral("\"Stay awake for networking\" is On");
    const QString display = kWarning + QStringLiteral("Display is set to Never sleep");
    const QString system = kWarning + QStringLiteral("Stay awake while display is off");
    // Each warning comes from one key: networking priority true, display timer 0, system timer 0.
    // They always appear in that order, and an absent key counts as no warning.
    const Case cases[] = {
        {"all three in order",
         {{"PrioritizeNetworkReachabilityOverSleep", true}, {"Display Sleep Timer", 0}, {"System Sleep Timer", 0}},
         {network, display, system}},
        {"none", {{"PrioritizeNetworkReachabilityOverSleep", false}, {"Display Sleep Timer", 10}, {"System Sleep Timer", 1}}, {}},
        {"system sleep only", {{"Display Sleep Timer", 10}, {"System Sleep Timer", 0}}, {system}},
        {"missing keys warn of nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusPopoverTexts::settingsWarnings(settingsOf(c.settings).get()), c.warnings);
    }
    // A null dictionary gives no warnings.
    EXPECT_TRUE(statusPopoverTexts::settingsWarnings(nullptr).isEmpty());
}

TEST(assertionCellGeometryTest, FitsTheIconIntoItsBox)
{
    struct Case {
        double width;
        double height;
        QRectF rect;
    };
    // A cell at 6, 4: the box is 6, 6, 16 by 16.
    for (const Case& c : {Case{32, 32, QRectF(6, 6, 16, 16)}, Case{10, 20, QRectF(10, 6, 8, 16)},
                          Case{4, 4, QRectF(6, 6, 16, 16)}, Case{30, 20, QRectF(6, 9, 16, 10)}}) {
        SCOPED_TRACE(c.width);
        // The image is scaled to fit the 16 by 16 box, up as well as down, keeps its aspect and is
        // centred. 10 by 20 becomes 8 by 16 at x 6 + 4 = 10, and 30 by 20 becomes 16 by 10 at y 6
        // + 3 = 9.
        EXPECT_EQ(assertionCellGeometry::iconRect(6, 4, c.width, c.height), c.rect);
    }
    // A zero-width image gives an empty rectangle.
    EXPECT_FALSE(assertionCellGeometry::iconRect(6, 4, 0, 16));
    // The name starts 20 right of the cell, and the message starts 8 past the end of a 40-wide
    // name at 26, so at 74. A 260-wide message does not fit into 252.
    EXPECT_EQ(assertionCellGeometry::nameX(6), 26);
    EXPECT_EQ(assertionCellGeometry::messageX(26, 40), 74);
    EXPECT_FALSE(assertionCellGeometry::messageFits(260, 252));
}

TEST_F(statusBarInfoWindowTest, SummarisesTheNewestSleep)
{
    struct Case {
        const char* name;
        std::function<void(testsupport::HistoryFixture&)> record;
        const char* date;
        const char* duration;
        const char* wokenBy;
        qint64 ranking;
        const char* reason;
        bool infoEnabled;
        bool tooltip;
    };
    // Each case records its sleeps into a fresh history through this helper, optionally with wake
    // details.
    const auto sleep = [](fw::Date start, fw::Date end, testsupport::sleepDetails details = {}) {
        return [=](testsupport::HistoryFixture& history) { history.addSleep(start, end, details); };
    };
    // Over 8 hours these details give 2 wakes and 150 s awake per hour, written 2m 30s, which the
    // rules rank 2. The wake reason is stored padded, so the label must show it trimmed.
    testsupport::sleepDetails restless;
    restless.wakeReasonDiscovered = QStringLiteral("  EC.LidOpen\n");
    restless.darkWakeCount = 16;
    restless.darkWakeTotalTime = 1200;
    // Without a readable sleep the labels show placeholders: Woke by, no rating and More Info
    // disabled. A sleep start whose session does not exist reads as corrupted instead. A sleep
    // under an hour gets the warning prefix and a tooltip; exactly one hour gets neither.
    const Case cases[] = {
        {"an empty history", [](testsupport::HistoryFixture&) {}, "No Sleep data", "No Sleep data", "Woke by", -1,
         "No Sleep data", false, false},
        {"only wake rows",
         [](testsupport::HistoryFixture& history) { history.addEvent(fw::Date(2026, 12, 14, 6, 0, 0), 2, "1"); },
         "No Sleep data", "No Sleep data", "Woke by", -1, "No Sleep data", false, false},
        {"a start without its session",
         [](testsupport::HistoryFixture& history) {
             history.addEvent(fw::Date(2026, 12, 13, 23, 0, 0), 2, "0", QStringLiteral("no-such-session"));
         },
         "Last sleep is corrupted", "", "Woken by", -1, "Last sleep is corrupted", false, false},
        {"last night", sleep(fw::Date(2026, 12, 13, 22, 0, 0), fw::Date(2026, 12, 14, 6, 0, 0), restless),
         "Last night at 10:00:00 PM", "8h", "Woken by EC.LidOpen", 2, "2 wakes, 2m 30s per hour", true, false},
        {"a short nap today", sleep(fw::Date(2026, 12, 14, 0, 30, 0), fw::Date(2026, 12, 14, 1, 29, 59)),
         "Today at 12:30:00 AM", "\u26A0\uFE0F 59m 59s", "Woken by ", 0, "0 wakes, 0s per hour", true, true},
        {"a full hour", sleep(fw::Date(2026, 12, 12, 3, 0, 0), fw::Date(2026, 12, 12, 4, 0, 0)),
         "Dec 12, '26 at 3:00:00 AM", "1h", "Woken by ", 0, "0 wakes, 0s per hour", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Attached before the popover opens, because the popover reads the history when it is
        // created rather than on its own later.
        testsupport::HistoryFixture history;
        c.record(history);
        application.database = &history.database();
        statusBarInfoWindow* popover = openPopover();
        EXPECT_EQ(popover->labelEventDate().text(), QString::fromUtf8(c.date));
        EXPECT_EQ(popover->labelEventDuration().text(), QString::fromUtf8(c.duration));
        EXPECT_EQ(popover->labelWakeReason().text(), QString::fromUtf8(c.wokenBy));
        EXPECT_EQ(popover->rankingGauge1().ranking(), c.ranking);
        EXPECT_EQ(popover->rankingGauge1().reason(), QString::fromUtf8(c.reason));
        EXPECT_EQ(popover->moreInfoButton().isEnabled(), c.infoEnabled);
        EXPECT_EQ(popover->labelEventDuration().toolTip().isEmpty(), !c.tooltip);
        // The duration keeps its right edge, the date its left.
        EXPECT_EQ(popover->labelEventDuration().Left() + popover->labelEventDuration().Width(), 280);
        EXPECT_EQ(popover->labelEventDate().Left(), 20);
        // Deleted and detached so the next case's popover sees only its own history.
        delete popover;
        application.database = nullptr;
    }
}

TEST_F(statusBarInfoWindowTest, ShowsASleepRecordedWhileItIsOpen)
{
    testsupport::HistoryFixture history;
    application.database = &history.database();
    statusBarInfoWindow* popover = openPopover();
    EXPECT_EQ(popover->labelEventDate().text(), QStringLiteral("No Sleep data"));

    history.addSleep(fw::Date(2026, 12, 14, 1, 0, 0), fw::Date(2026, 12, 14, 7, 0, 0));
    // A notification of another name changes nothing, even after the 2 ms the popover is given to
    // react.
    klNotificationCenter::send(QStringLiteral("nocturo.sessionTracker.added"));
    clock.advance(2);
    EXPECT_EQ(popover->labelEventDate().text(), QStringLiteral("No Sleep data"));
    // Only the added-records notification makes the popover read the history again. The sleep from
    // 1:00 to 7:00 has no wakes, so it ranks 0.
    klNotificationCenter::send(statusBarInfoWindow::kAddedRecordsNotification, 1, 2);
    clock.advance(2);
    EXPECT_EQ(popover->labelEventDate().text(), QStringLiteral("Today at 1:00:00 AM"));
    EXPECT_EQ(popover->rankingGauge1().ranking(), 0);
}

TEST_F(statusBarInfoWindowTest, ListsWhatKeepsTheMacAwakeAndFadesWhatStopped)
{
    // Only the display timer is 0, so the single warning is the display's.
    setSetting("PrioritizeNetworkReachabilityOverSleep", 0);
    setSetting("Display Sleep Timer", 0);
    setSetting("System Sleep Timer", 1);
    platform::setRunningApplicationsOverride(std::vector<platform::RunningApplicationInfo>{
        {.pid = 700, .localizedName = QStringLiteral("Music"), .bundleIdentifier = QStringLiteral("com.apple.Music")}});
    // pid 300 holds two sleep assertions, 405 holds one on behalf of Music at pid 700, and 500
    // holds a type that does not count.
    const QVariant ownBackup = assertion(QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("nightsyncd"),
                                         QStringLiteral("Backing up"));
    assertions.listing = QMap<qint64, QVariantList>{
        {300, {ownBackup, assertion(QStringLiteral("preventsystemsleep"), QStringLiteral("nightsyncd"), QStringLiteral("second"))}},
        {405, {assertion(QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("coreaudiod"),
                         QStringLiteral("Playing audio"), 700)}},
        {500, {assertion(QStringLiteral("ExternalMedia"), QStringLiteral("diskd"), QStringLiteral("not a sleep type"))}},
    };
    statusBarInfoWindow* popover = openPopover();
    const QString displayWarning = kWarning + QStringLiteral("Display is set to Never sleep");
    // New rows go on top, the one inserted last first; the holder's own row uses its first
    // qualifying assertion; on behalf of a running application the row takes its name.
    EXPECT_EQ(listed(*popover), QStringList({QStringLiteral("Music|Playing audio|0"),
                                             QStringLiteral("nightsyncd|Backing up|0"), displayWarning}));
    EXPECT_FALSE(popover->simpleList()->isAnimating()) << "the first fill is laid out at once";

    // The music stops: faded, still faded, gone at the third refresh; the others stay put.
    assertions.listing->remove(405);
    // Refreshes come 1000 ms apart. The released row steps through states 1 and 2 and is gone at
    // the third.
    const QStringList music = {QStringLiteral("Music|Playing audio|1"), QStringLiteral("Music|Playing audio|2")};
    for (const QString& expected : music) {
        clock.advance(1000);
        EXPECT_EQ(listed(*popover).first(), expected);
    }
    clock.advance(1000);
    EXPECT_EQ(listed(*popover), QStringList({QStringLiteral("nightsyncd|Backing up|0"), displayWarning}));

    // Released and taken again within two refreshes: same row, same place, full strength;
    // its texts stay those it got when it was inserted.
    assertions.listing->insert(300, {assertion(QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("nightsyncd"),
                                               QStringLiteral("Renamed"))});
    // 301 takes the same assertion while 300 releases its own, all before one refresh. That
    // refresh sees 300 gone and 301 new.
    assertions.listing->insert(301, {ownBackup});
    assertions.listing->remove(300);
    clock.advance(1000);
    // 300 returns before its row has gone, so the row returns to state 0 in its old place, while
    // 301's row, on top, starts fading.
    assertions.listing->insert(300, {ownBackup});
    assertions.listing->remove(301);
    clock.advance(1000);
    const QStringList now = listed(*popover);
    ASSERT_EQ(now.size(), 3);
    EXPECT_EQ(now[1], QStringLiteral("nightsyncd|Backing up|0"));
    EXPECT_EQ(now[0], QStringLiteral("nightsyncd|Backing up|1")) << "301 going away";

    // No listing at all: every row starts to fade; the warning stays.
    assertions.listing.reset();
    // Three refreshes take every row from full strength to gone, just as for a single released
    // row.
    for (int i = 0; i < 3; ++i)
        clock.advance(1000);
    EXPECT_EQ(listed(*popover), QStringList({displayWarning}));
}

TEST_F(statusBarInfoWindowTest, NamesARowOnBehalfOfAProcessFromTheSimulatedMac)
{
    quietSettings();
    // pid 405 holds both assertions, each on behalf of another pid. 800 also lists one of its own,
    // and 801 lists nothing.
    assertions.listing = QMap<qint64, QVariantList>{
        {405, {assertion(QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("mediad"),
                         QStringLiteral("for Safari"), 800),
               assertion(QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("mediad"),
                         QStringLiteral("for Mail"), 801)}},
        {800, {assertion(QStringLiteral("BackgroundTask"), QStringLiteral("Safari"), QStringLiteral("own"))}},
    };
    statusBarInfoWindow* popover = openPopover();
    const QStringList rows = listed(*popover);
    // The first description of a process gives its texts, here the one on its behalf; 800
    // is named by its own listing, 801 holds nothing, so it keeps the holder's name.
    EXPECT_TRUE(rows.contains(QStringLiteral("Safari|for Safari|0"))) << rows.join(u',').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("mediad|for Mail|0"))) << rows.join(u',').toStdString();
    // 405 gets no row of its own, because rows go to the pid an assertion is held for, while
    // originalPID keeps the holder.
    EXPECT_EQ(rows.size(), 2);
    EXPECT_EQ(assertionRows::collect(*assertions.listing).value(801)->originalPID, 405);
}

TEST_F(statusBarInfoWindowTest, ClosingStopsTheRefresh)
{
    quietSettings();
    statusBarInfoWindow* popover = openPopover();
    QWidget anchor;
    anchor.setGeometry(100, 0, 22, 22);
    // Showing starts the refresh, one assertion query every 1000 ms.
    popover->showForView(&anchor, KLPopover::minYEdge);
    const QPointer<statusBarInfoWindow> window(popover);
    const int afterOpen = assertions.queries;
    clock.advance(2000);
    EXPECT_EQ(assertions.queries, afterOpen + 2);
    // After closing and the close delay, three more seconds bring no query, so the refresh ended
    // with the popover.
    popover->closePopover();
    clock.advance(KLPopover::kCloseDelayMs);
    EXPECT_TRUE(window.isNull() || !window->isOpen()) << "the window follows its popover";
    clock.advance(3000);
    EXPECT_EQ(assertions.queries, afterOpen + 2);
}

TEST_F(statusBarInfoWindowTest, EachButtonLeadsIntoTheApplicationAndClosesThePopover)
{
    quietSettings();
    // Mode 3 hides the dock icon once the application is deactivated, which the last check below
    // depends on.
    userDefaults.defaults->setInteger(3, statusBarHandler::kModeKey);
    statusBarHandler handler;
    handler.applicationDeactivated();
    ASSERT_TRUE(handler.dockIconHidden());

    desktop.active = true;
    EXPECT_FALSE(openPopover()->showNocturo().isEnabled()) << "offered only from another application";
    desktop.active = false;

    struct Case {
        const char* name;
        std::function<void(statusBarInfoWindow&)> press;
        bool sleepCheckOpen;
    };
    // Sleep Check is pressed twice. The count at the end shows that the second press opens no
    // second check window.
    const Case cases[] = {
        {"Show all Sleeps", [](statusBarInfoWindow& p) { p.showNocturo().click(); }, false},
        {"Last Sleep Info", [](statusBarInfoWindow& p) { p.moreInfoButton_Action(); }, false},
        {"Sleep Check", [](statusBarInfoWindow& p) { p.buttonSleepCheck().click(); }, true},
        {"Sleep Check again", [](statusBarInfoWindow& p) { p.buttonSleepCheck().click(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statusBarInfoWindow* popover = openPopover();
        EXPECT_TRUE(popover->showNocturo().isEnabled());
        QWidget anchor;
        anchor.setGeometry(100, 0, 22, 22);
        popover->showForView(&anchor, KLPopover::minYEdge);
        const int shows = application.mainWindowShows;
        const qsizetype activations = desktop.activations.size();
        // Every button shows the main window once, activates the application once, stops the
        // refresh timer and closes the popover.
        c.press(*popover);
        EXPECT_EQ(application.mainWindowShows, shows + 1);
        EXPECT_EQ(desktop.activations.size(), activations + 1);
        EXPECT_EQ(popover->updateTimer().RunMode(), fw::Timer::RunModes::Off);
        EXPECT_EQ(popover->NSPopoverHandle(), nullptr) << "closed";
        EXPECT_EQ(sleepCheckWindow13::windowIsOpen(), c.sleepCheckOpen);
    }
    // After the buttons, the handler no longer reports the dock icon hidden.
    EXPECT_FALSE(handler.dockIconHidden());
    int sleepChecks = 0;
    for (fw::Window* window : fw::Window::openWindows())
        sleepChecks += dynamic_cast<sleepCheckWindow13*>(window) != nullptr;
    EXPECT_EQ(sleepChecks, 1);
}

TEST_F(statusBarInfoWindowTest, ABackgroundClickBringsAnInactiveApplicationForward)
{
    quietSettings();
    statusBarHandler handler;
    statusBarInfoWindow* popover = openPopover();
    desktop.active = true;
    // A mouse down on the background is never consumed. It activates the application only while
    // the desktop reports it inactive.
    EXPECT_FALSE(popover->Event_MouseDown(5, 5));
    EXPECT_TRUE(desktop.activations.isEmpty());
    desktop.active = false;
    EXPECT_FALSE(popover->Event_MouseDown(5, 5));
    EXPECT_EQ(desktop.activations.size(), 1);
}

TEST_F(statusBarInfoWindowTest, Screenshots)
{
    // A warning, a ranked restless sleep and four assertions fill every part of the popover for
    // the screenshots.
    setSetting("PrioritizeNetworkReachabilityOverSleep", 0);
    setSetting("Display Sleep Timer", 0);
    setSetting("System Sleep Timer", 1);
    testsupport::HistoryFixture history;
    testsupport::sleepDetails restless;
    restless.wakeReasonDiscovered = QStringLiteral("EC.LidOpen (User Opened Lid)");
    restless.darkWakeCount = 16;
    restless.darkWakeTotalTime = 1200;
    history.addSleep(fw::Date(2026, 12, 13, 22, 40, 0), fw::Date(2026, 12, 14, 6, 52, 0), restless);
    application.database = &history.database();
    // Set for this test only and cleared at the end, so later tests see no bundle root.
    ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        assertions.listing = QMap<qint64, QVariantList>{
            {88, {assertion(QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("powerd"),
                            QStringLiteral("Powerd - Prevent sleep while display is on"))}},
            {405, {assertion(QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("coreaudiod"),
                             QStringLiteral("com.apple.audio.context"))}},
            {611, {assertion(QStringLiteral("PreventUserIdleDisplaySleep"), QStringLiteral("nightsyncd"),
                             QStringLiteral("Uploading the night's photos to the family archive"))}},
            {733, {assertion(QStringLiteral("BackgroundTask"), QStringLiteral("dasd"),
                             QStringLiteral("com.apple.dasd.maintenance"))}},
        };
        statusBarInfoWindow* popover = openPopover();
        KLPopoverPanel* panel = popover->NSPopoverHandle();
        // The theme is toggled on the panel before it is shown.
        if (dark)
            KIV::toggleTheme(*panel);
        QWidget anchor;
        anchor.setGeometry(400, 0, 22, 22);
        popover->showForView(&anchor, KLPopover::minYEdge);
        // Releasing 733 before the next refresh leaves one row fading in the shot.
        assertions.listing->remove(733);
        clock.advance(1000);
        clock.advance(200);
        QImage shot(panel->size(), QImage::Format_ARGB32_Premultiplied);
        // The panel is painted over a plain backdrop so that any transparent parts show against it
        // in the saved image.
        shot.fill(dark ? QColor(40, 40, 40) : QColor(200, 200, 200));
        {
            QPainter painter(&shot);
            painter.drawPixmap(0, 0, panel->grab());
        }
        EXPECT_TRUE(shot.save(screenshotPath(dark ? QStringLiteral("statusPopover-dark.png")
                                                  : QStringLiteral("statusPopover-light.png"))));
        // Closed and given its close delay, so the dark pass starts with no popover of the light
        // one.
        popover->closePopover();
        clock.advance(KLPopover::kCloseDelayMs);
    }
    ns::Bundle::setMainBundleRoot(QString());
}
