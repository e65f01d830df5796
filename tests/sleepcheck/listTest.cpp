// The live list: which assertions count, who each row stands for, and how rows of
// processes that let go fade and leave, refreshed by the window's one-second timer.
#include "sleepCheckTestSupport.h"

#include "controls/animation/KLControlAnimator.h"
#include "controls/lists/KIVFlexView.h"
#include "fw/ui/CheckBox.h"
#include "support/LogLines.h"

#include <QCoreApplication>

namespace {

using sleepchecktest::assertion;
using sleepchecktest::SleepCheckTest;

// The fixture reads rows back from the window's page.
class LiveList : public SleepCheckTest {
protected:
    // The rows from the top: "pid name | message", with "(dimmed n)" for a row at stage n.
    static QStringList rows(const sleepCheckWindow13& window)
    {
        QStringList shown;
        for (const auto& item : window.page().items) {
            // The page can hold items that are not rows; those are skipped.
            auto* row = qobject_cast<sleepPreventerView*>(item.data());
            if (!row)
                continue;
            QString line = QString::number(row->details->pid) + u' ' + row->appName().text() + QStringLiteral(" | ")
                + row->assertionName().text();
            // A row is dimmed while its state is above zero, for example "71 first | one (dimmed
            // 1)".
            if (row->details->state > 0)
                line += QStringLiteral(" (dimmed %1)").arg(row->details->state);
            shown << line;
        }
        return shown;
    }
    static sleepPreventerView& row(const sleepCheckWindow13& window, qsizetype index)
    {
        // The cast is not checked, so `index` must point at a row.
        return *qobject_cast<sleepPreventerView*>(window.page().items.at(size_t(index)).data());
    }
};

// Assertion types match in any letter case. Only the first counting assertion of a process makes
// its record. A numeric on-behalf value moves the record to that process ID, and a text one is
// ignored. The first record made for a process ID wins, even over that process's own assertion.
TEST_F(LiveList, WhichAssertionsMakeWhichRecords)
{
    const struct {
        const char* name;
        QJsonArray byProcess;
        QStringList rows;
    } cases[] = {
        {"other types do not count",
         {assertion(158, "WindowServer", "UserIsActive", "tickle"), assertion(70, "tool", "ExternalMedia", "disk")},
         {}},
        {"a type in other letter case counts",
         {assertion(71, "tool", "preventuseridlesystemsleep", "working")},
         {"71 tool | working"}},
        {"the first own assertion makes the record",
         {assertion(72, "tool", "UserIsActive", "skipped"), assertion(72, "tool", "BackgroundTask", "first"),
          assertion(72, "tool", "PreventSystemSleep", "second")},
         {"72 tool | first"}},
        {"held on behalf of another process",
         {assertion(73, "helper", "PreventUserIdleSystemSleep", "for 74", QJsonValue(74))},
         {"74 helper | for 74"}},
        {"a text on-behalf value counts as the holder's own",
         {assertion(75, "helper", "PreventUserIdleSystemSleep", "own", QJsonValue("76"))},
         {"75 helper | own"}},
        {"two holders for one process: the first met wins",
         {assertion(80, "first", "PreventSystemSleep", "a", QJsonValue(90)),
          assertion(81, "second", "PreventSystemSleep", "b", QJsonValue(90))},
         {"90 first | a"}},
        {"named on another's behalf before its own assertion",
         {assertion(82, "holder", "PreventSystemSleep", "for 83", QJsonValue(83)),
          assertion(83, "itself", "PreventSystemSleep", "own")},
         {"83 holder | for 83"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setAssertions(c.byProcess);
        // Names come back as they came: the process table knows none of them.
        sleepCheckProcesses::setTableOverride(sleepCheckProcesses::Table{[](qint64) { return QString(); },
                                                                         [](qint64) { return QString(); }});
        auto* window = openWindow();
        EXPECT_EQ(rows(*window), c.rows);
        delete window;
    }
}

// Each clock.advance(1000) is one refresh. A row that lets go is dimmed at the first refresh and
// at the second, and is removed and deleted at the third.
TEST_F(LiveList, RowsThatLetGoFadeAndLeaveOverThreeRefreshes)
{
    setAssertions({assertion(71, "first", "PreventSystemSleep", "one")});
    auto* window = openWindow();
    EXPECT_EQ(rows(*window), QStringList{"71 first | one"});

    // A new process comes at the top; the one that let go fades to half opacity.
    setAssertions({assertion(72, "second", "PreventSystemSleep", "two")});
    clock.advance(1000);
    EXPECT_EQ(rows(*window), (QStringList{"72 second | two", "71 first | one (dimmed 1)"}));
    // The fade to half opacity is checked 300 ms after the refresh that dimmed the row.
    clock.advance(300);
    EXPECT_DOUBLE_EQ(KLControlAnimator::alphaOf(row(*window, 1)), 0.5);
    EXPECT_DOUBLE_EQ(KLControlAnimator::alphaOf(row(*window, 0)), 1.0);

    // Coming back does not bring a row back; it continues from its stage.
    setAssertions({assertion(71, "first", "PreventSystemSleep", "again"), assertion(72, "second", "PreventSystemSleep", "two")});
    // The 700 ms completes the second refresh, and the row that came back keeps its stage.
    clock.advance(700);
    EXPECT_EQ(rows(*window), (QStringList{"72 second | two", "71 first | one (dimmed 1)"}));

    setAssertions({assertion(72, "second", "PreventSystemSleep", "two")});
    clock.advance(1000);
    EXPECT_EQ(rows(*window), (QStringList{"72 second | two", "71 first | one (dimmed 2)"}));
    QPointer<sleepPreventerView> leaving = &row(*window, 1);
    clock.advance(1000);
    EXPECT_EQ(rows(*window), QStringList{"72 second | two"});
    EXPECT_FALSE(leaving);
}

TEST_F(LiveList, ACoveredWindowStopsRefreshingUntilItCanBeSeenAgain)
{
    class coveredWindow : public sleepCheckWindow13 {
    public:
        qint64 occlusionState() const override { return state; }
        qint64 state = kOcclusionVisible;
    };
    const struct {
        qint64 state;
        bool running;
    } reports[] = {{8192, false}, {2, false}, {8194, true}, {8194 | 0x10, true}, {8194, true}, {8192, false}};
    auto* window = fw::Window::create<coveredWindow>();
    for (const auto& report : reports) {
        SCOPED_TRACE(report.state);
        window->state = report.state;
        // The occlusion handler is called directly with the window's own address, as the
        // notification would deliver it.
        window->NSWindow_didChangeOcclusionState(quintptr(window));
        EXPECT_EQ(window->Timer1().RunMode() != fw::Timer::RunModes::Off, report.running);
    }
    // Covered: the list stays as it was; uncovered, it catches up at the next tick.
    setAssertions({assertion(71, "first", "PreventSystemSleep", "one")});
    // The window is left covered at this point, so three seconds pass without a refresh and the
    // list stays empty.
    clock.advance(3000);
    EXPECT_TRUE(rows(*window).isEmpty());
    window->state = sleepCheckWindow13::kOcclusionVisible;
    window->NSWindow_didChangeOcclusionState(quintptr(window));
    // Once the window is visible again, one tick is enough to catch up.
    clock.advance(1000);
    EXPECT_EQ(rows(*window), QStringList{"71 first | one"});
}

// Safari's row comes from the running-applications table. Process 701 is named by the short-name
// lookup, 702 by the last part of its path, and 703 by the bare path as it is. Process 704 keeps
// the holder's name. Safari's own display-sleep assertion does not count, so its row shows
// coreaudiod's message. The timed assertion gets its own name and description.
TEST_F(LiveList, WhoEachRowStandsFor)
{
    setRunningApplications({{600, "Safari", "com.apple.Safari", {}, 0, {}}});
    sleepCheckProcesses::setTableOverride(sleepCheckProcesses::Table{
        [](qint64 pid) { return pid == 701 ? QStringLiteral("shortname") : QString(); },
        [](qint64 pid) { return pid == 702 ? QStringLiteral("/usr/libexec/pathname") : pid == 703 ? QStringLiteral("bare") : QString(); }});
    setAssertions({
        assertion(600, "Safari", "PreventUserIdleDisplaySleep", "Playing video"),
        assertion(405, "coreaudiod", "PreventUserIdleSystemSleep", "com.apple.audio.x", QJsonValue(600)),
        assertion(500, "holder", "PreventSystemSleep", "for 701", QJsonValue(701)),
        assertion(501, "holder", "PreventSystemSleep", "for 702", QJsonValue(702)),
        assertion(502, "holder", "PreventSystemSleep", "for 703", QJsonValue(703)),
        assertion(503, "holder & co", "PreventSystemSleep", "for 704 <b>&</b>", QJsonValue(704)),
        assertion(90, "timed", "PreventSystemSleep", "com.apple.timed.ntp"),
    });
    // LogLines captures the log from here on. A path is logged for each of 702, 703 and 704, the
    // three processes whose short-name lookup came back blank; 704's path is empty.
    LogLines log;
    auto* window = openWindow();
    // Made in order of process ID, each at the top. Safari is named by its application,
    // not by the process that holds the assertion for it.
    EXPECT_EQ(rows(*window), (QStringList{
                                 "704 holder & co | for 704 <b>&</b>",
                                 "703 bare | for 703",
                                 "702 pathname | for 702",
                                 "701 shortname | for 701",
                                 "600 Safari | com.apple.audio.x",
                                 "90 Date & Time | Synchronize system clock",
                             }));
    EXPECT_EQ(log.lines().filter(QStringLiteral("sleepCheckWindow13.")),
              (QStringList{"sleepCheckWindow13.updateList proc_pidPath: /usr/libexec/pathname",
                           "sleepCheckWindow13.updateList proc_pidPath: bare",
                           "sleepCheckWindow13.updateList proc_pidPath: "}));
    // Only an application's row offers its menu; every row has a picture.
    for (qsizetype i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        sleepPreventerView& shown = row(*window, i);
        EXPECT_EQ(shown.hamburgermenu().isVisibleTo(&shown), shown.details->pid == 600);
        EXPECT_FALSE(shown.appIcon().image().isNull());
        EXPECT_EQ(shown.assertionName().toolTip().isEmpty(), false);
    }
    // Names show as they are: a single "&" stays one, and the tooltip is not markup.
    EXPECT_EQ(row(*window, 0).appName().QLabel::text(), "holder & co");
    EXPECT_EQ(row(*window, 0).assertionName().textFormat(), Qt::PlainText);
}

// Ticking the box takes a token and adds a row for this process. Unticking releases the token and
// empties the simulated Mac's assertions, but the row only starts to fade. Closing the window
// while the box is ticked releases the assertion as well.
TEST_F(LiveList, TheTestBoxHoldsAnAssertionUntilUntickedOrClosed)
{
    auto* window = openWindow();
    const QString self = QString::number(QCoreApplication::applicationPid());
    window->preventSleepCheckBox().setValue(true);
    ASSERT_NE(window->sleepPreventionToken(), 0);
    ASSERT_EQ(rows(*window).size(), 1);
    EXPECT_TRUE(rows(*window).first().startsWith(self + u' ')) << rows(*window).first().toStdString();
    EXPECT_TRUE(rows(*window).first().endsWith("| We be a testing this er thingamejig"));

    window->preventSleepCheckBox().setValue(false);
    EXPECT_EQ(window->sleepPreventionToken(), 0);
    EXPECT_TRUE(mac.state().value({"assertions", "byProcess"}).toArray().isEmpty());
    EXPECT_EQ(rows(*window).size(), 1) << "the row fades first";

    window->preventSleepCheckBox().setValue(true);
    EXPECT_EQ(mac.state().value({"assertions", "byProcess"}).toArray().size(), 1);
    window->close();
    EXPECT_TRUE(mac.state().value({"assertions", "byProcess"}).toArray().isEmpty());
    EXPECT_FALSE(sleepCheckWindow13::windowIsOpen());
}

} // namespace
