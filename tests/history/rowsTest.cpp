// The panels' rows: the friendly naming of wake reasons and the stored choice to see them
// raw, the header and coloured rows, the clickable row's looks and clicks, and the
// process-assertion row's icon, texts, tooltip, periods and time bar; with screenshots.
#include "bridge/Foundation.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/messaging/klNotificationListener.h"
#include "fw/Scheduler.h"
#include "bridge/nsUserDefaults.h"
#include "fw/Date.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "history/rows/infoPanelInfoListItem.h"
#include "history/rows/infoPanelWakeReasonView.h"
#include "history/rows/processAssertionView.h"
#include "history/rows/wakeReasonNaming.h"
#include "kit/KIVRelativeDates.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "support/LogLines.h"
#include "support/StandardDefaultsScope.h"
#include "tracking/assertions/pmAssertionManagement.h"
#include "tracking/assertions/pmProcessAssertionGroup.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets the shared choice and the Mojave flag for one test and puts them back.
class rowsFlagsScope {
public:
    // Saves both globals before overwriting them, so the destructor can put back whatever the
    // previous test left.
    explicit rowsFlagsScope(bool originalReasons, bool mojave = true)
        : reasons_(infoPanelWakeReasonView::showOriginalReasons), mojave_(KIV::operatingSystemisAtLeastMojave)
    {
        infoPanelWakeReasonView::showOriginalReasons = originalReasons;
        KIV::operatingSystemisAtLeastMojave = mojave;
    }
    ~rowsFlagsScope()
    {
        infoPanelWakeReasonView::showOriginalReasons = reasons_;
        KIV::operatingSystemisAtLeastMojave = mojave_;
    }

private:
    bool reasons_;
    bool mojave_;
};

// Each case pairs a raw reason with the name shown while raw reasons are off. The table shows that
// "wifibt wlan" is matched regardless of case, while "ATC2.CIOWakeup" and
// "Enet.ConflictResolution" need their exact casing. One trailing "/" or ":" is trimmed, so
// "EC.LidOpen/:" gives "EC.LidOpen/". A bare "smc.70070000" gives an empty name, and unmatched
// text comes back unchanged.
TEST(wakeReasonNamingTest, FriendlyNames)
{
    rowsFlagsScope flags(false);
    struct Case {
        const char* raw;
        const char* shown;
    };
    const Case cases[] = {
        {"smc.70070000 lid", "Laptop lid"},
        {"nub-spmi0.0x02 rtc", "Clock"},
        {"rtc smc.70200000", "Clock"},
        {"SMC.1234 wifibt wlan", "Network activity (Wi-Fi)"},
        {"smc.70070000", ""},
        {"", ""},
        {"/:", "Unknown"},
        {"smc.1 /:", "Unknown"},
        {"rtc/Maintenance", "Maintenance (Scheduled)"},
        {"RTC/network", "Network activity (Scheduled)"},
        {"EC.DarkPME EC.ACAttach/Notification:", "Notification (AC Connected)"},
        {"EC.DarkPME EC.ACAttach", "AC connected"},
        {"ARPT/Network:", "Network activity (Wi-Fi)"},
        {"EC.ARPT/Network", "Network activity (Wi-Fi)"},
        {"EC.Wol/Network", "Network activity (Wake for Network access)"},
        {"EC.PowerButton/HID Activity", "Power Button"},
        {"XHC1/Thing/More", "Thing (USB)"},
        {"XHC1", "External USB device"},
        {"EC.LidOpen/", "EC.LidOpen"},
        {"EC.LidOpen/:", "EC.LidOpen/"},
        {"X:/", "X"},
        {"X::", "X:"},
        {"wifibt wlan something else", "Network activity (Wi-Fi)"},
        {"WIFIBT WLAN", "Network activity (Wi-Fi)"},
        {"ATC2.CIOWakeup", "Maintenance (USB-C)"},
        {"ATC2.CIOWakeup enet.tcpdata", "Network activity (Ethernet/USB)"},
        {"ATC2.CIOWakeup Enet.ConflictResolution", "Network activity (Ethernet/USB)"},
        {"ATC2.CIOWakeup enet.conflictresolution", "Maintenance (USB-C)"},
        {"atc2.ciowakeup", "atc2.ciowakeup"},
        {"ATC22.CIOWakeup", "ATC22.CIOWakeup"},
        {"USB-C_plug", "Maintenance (USB-C)"},
        {"AOP.OutboxNotEmpty voice_trigger", "Siri"},
        // Empty tokens of a double blank stay, so the whole text no longer matches.
        {"wifibt  bluetooth-pcie", "wifibt  bluetooth-pcie"},
        {"Some Unknown Reason", "Some Unknown Reason"},
        {"Reason with ' and % and _", "Reason with ' and % and _"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(wakeReasonNaming::filterWakeReasonName(QString::fromUtf8(c.raw)), QString::fromUtf8(c.shown));
    }
    // With raw reasons on, every input, even one with a friendly name, is returned exactly as
    // given.
    infoPanelWakeReasonView::showOriginalReasons = true;
    for (const char* raw : {"smc.70070000 lid", "/:", "EC.LidOpen/"})
        EXPECT_EQ(wakeReasonNaming::filterWakeReasonName(QString::fromUtf8(raw)), QString::fromUtf8(raw));
}

// Listener that counts announcements and checks that none of them carries a value.
class choiceRecorder : public QObject, public klNotificationListener {
public:
    void notificationReceived(const QString&, const QVariant& value1, const QVariant& value2) override
    {
        EXPECT_FALSE(value1.isValid());
        EXPECT_FALSE(value2.isValid());
        ++count;
    }
    int count = 0;
};

TEST(wakeReasonNamingTest, ChoiceIsStoredAndAnnouncedOnEverySet)
{
    rowsFlagsScope flags(false);
    testsupport::StandardDefaultsScope defaults;
    fw::ManualClock clock;
    // Clears the notification centre before and after the test, so the local recorder is not left
    // registered once it is destroyed.
    klNotificationCenter::resetForTesting();
    choiceRecorder announced;
    klNotificationCenter::listen(&announced, {QStringLiteral("infoPanelWakeReasonView.showOriginalReasons-changed")});
    wakeReasonNaming::setShowOriginalReasons(true);
    // Setting the same value twice still announces twice: each set counts, not only a change.
    wakeReasonNaming::setShowOriginalReasons(true);
    // The count is read only after the manual clock advances, so announcements delivered on the
    // next tick are included.
    clock.advance(1);
    EXPECT_EQ(announced.count, 2);
    EXPECT_TRUE(Foundation::NSUserDefaults_standard->boolForKey(
        QStringLiteral("infoPanelWakeReasonView.showOriginalReasons")));
    // Clearing the in-memory flag and then loading proves the stored default is read back.
    infoPanelWakeReasonView::showOriginalReasons = false;
    wakeReasonNaming::loadSettings();
    EXPECT_TRUE(infoPanelWakeReasonView::showOriginalReasons);
    clock.advance(1);
    EXPECT_EQ(announced.count, 2) << "loading announces nothing";
    klNotificationCenter::resetForTesting();
}

// A clickable row that counts its clicks, as the wake-reason and group rows use it.
class countingClickable : public infoListItemClickable {
public:
    using infoListItemClickable::infoListItemClickable;
    // Counts calls to action(), so the tests see exactly when a click is accepted.
    void action() override { ++actions; }
    int actions = 0;
};

void sendMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    // Both local and global positions are given, because the row is not in a shown window.
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

TEST(infoListRowsTest, HeaderAndBackgroundBox)
{
    QWidget list;
    list.resize(296, 200);
    infoListHeader header(&list, QStringLiteral("Potential Problems & <b>more</b>"));
    // The header spans the list's full 296 width at height 30; its caption is inset by 10 on each
    // side, so it is 276 wide.
    EXPECT_EQ(header.size(), QSize(296, 30));
    EXPECT_EQ(header.caption().geometry(), QRect(10, 0, 276, 30));
    EXPECT_TRUE(header.caption().font().bold());
    EXPECT_EQ(header.caption().font().pixelSize(), 13);
    // Plain text format, so the ampersand and the markup in the caption are shown literally.
    EXPECT_EQ(header.caption().textFormat(), Qt::PlainText);
    EXPECT_EQ(header.caption().QLabel::text(), QStringLiteral("Potential Problems & <b>more</b>"));

    infoListItemWithBGColor row(&list);
    row.resize(296, 40);
    auto* child = new fw::Label(&row);
    // The background box is created only on the first setBackgroundColor call.
    EXPECT_FALSE(row.backgroundView());
    row.setBackgroundColor(Qt::red);
    infoListBackgroundBox* box = row.backgroundView();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->geometry(), QRect(0, 0, 296, 40));
    EXPECT_EQ(box->cornerRadius, 4);
    EXPECT_EQ(box->borderWidth, 0);
    row.setBackgroundColor(Qt::blue);
    // Later colour changes recolour the same box instead of adding another.
    EXPECT_EQ(row.backgroundView(), box) << "one box for the row's life";
    EXPECT_EQ(row.backgroundColor(), QColor(Qt::blue));
    auto* later = new fw::Label(&row);
    const QObjectList order = row.children();
    // The box is put below children that already exist, and children added later also sit above
    // it.
    EXPECT_LT(order.indexOf(box), order.indexOf(child)) << "children added before the box stay above it";
    EXPECT_LT(order.indexOf(box), order.indexOf(later));
    // Resizing the row resizes the box with it, here to 400 by 44.
    row.setBounds(0, 0, 400, 44);
    EXPECT_EQ(box->geometry(), QRect(0, 0, 400, 44)) << "the box follows the row";
}

TEST(infoListRowsTest, ClickableLooksAndAction)
{
    rowsFlagsScope flags(false);
    // Steps are mouse and hover events sent straight to the row. Each case gives the expected
    // number of actions and the look at the end.
    enum step { press, dragOut, dragIn, releaseIn, releaseOut, rightPress, rightRelease, enter, leave };
    struct Case {
        const char* name;
        std::vector<step> steps;
        int actions;
        infoListItemClickable::look last;
    };
    using look = infoListItemClickable::look;
    const Case cases[] = {
        {"click", {enter, press, releaseIn}, 1, look::hover},
        {"press, drag out, release out", {enter, press, dragOut, releaseOut}, 0, look::base},
        {"press, out and back in, release in", {press, dragOut, dragIn, releaseIn}, 1, look::hover},
        {"held press is pressed", {enter, press}, 0, look::pressed},
        {"out of the row while held", {press, dragOut}, 0, look::base},
        {"right click is declined", {enter, rightPress, rightRelease}, 0, look::hover},
        {"hover then leave", {enter, leave}, 0, look::base},
    };
    // Both values of the Mojave flag are run: before Mojave the colour always stays at the base
    // look, but clicks are still counted.
    for (const bool mojave : {true, false}) {
        KIV::operatingSystemisAtLeastMojave = mojave;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mojave ? " (Mojave)" : " (before Mojave)"));
            countingClickable row(nullptr);
            row.resize(200, 30);
            row.setBackgroundColor(QColor(10, 20, 30));
            // Hover and pressed colours must differ, or a held press could not be told apart from
            // hover.
            ASSERT_NE(row.colorFor(look::hover), row.colorFor(look::pressed));
            const QPointF inside(50, 10);
            const QPointF outside(250, 10);
            for (const step s : c.steps) {
                switch (s) {
                case press: sendMouse(row, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton); break;
                case dragOut: sendMouse(row, QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton); break;
                case dragIn: sendMouse(row, QEvent::MouseMove, inside, Qt::NoButton, Qt::LeftButton); break;
                case releaseIn: sendMouse(row, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton); break;
                case releaseOut: sendMouse(row, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton); break;
                case rightPress: sendMouse(row, QEvent::MouseButtonPress, inside, Qt::RightButton, Qt::RightButton); break;
                case rightRelease: sendMouse(row, QEvent::MouseButtonRelease, inside, Qt::RightButton, Qt::NoButton); break;
                case enter: {
                    QEnterEvent event(inside, inside, row.mapToGlobal(inside));
                    QApplication::sendEvent(&row, &event);
                    break;
                }
                case leave: {
                    QEvent event(QEvent::Leave);
                    QApplication::sendEvent(&row, &event);
                    break;
                }
                }
            }
            EXPECT_EQ(row.actions, c.actions);
            EXPECT_EQ(row.backgroundColor(), row.colorFor(mojave ? c.last : look::base));
        }
    }
}

TEST(infoListRowsTest, ClickableEdgesAreOutsideAndRecolouringResetsTheLook)
{
    rowsFlagsScope flags(false);
    countingClickable row(nullptr);
    row.resize(200, 30);
    row.setBackgroundColor(QColor(10, 20, 30));
    struct Case {
        QPointF at;
        bool inside;
    };
    // Releases after a press at (50,10). The cases show that x = 0.9, y = 0.5, x = -0.5 and the
    // far edges x = 200 and y = 30 count as outside, while x = 1, x = 199.5 and y = 29.9 count as
    // inside.
    const Case cases[] = {{{0.9, 10}, false}, {{1, 10}, true},     {{199.5, 10}, true}, {{200, 10}, false},
                          {{50, 0.5}, false}, {{50, 29.9}, true}, {{50, 30}, false},   {{-0.5, 10}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        const int before = row.actions;
        sendMouse(row, QEvent::MouseButtonPress, {50, 10}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(row, QEvent::MouseButtonRelease, c.at, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(row.actions - before, c.inside ? 1 : 0);
    }
    // A layout pass while the pointer rests on the row shows the base look again, with
    // the frame inset by one point on each side.
    QEnterEvent enter({5, 5}, {5, 5}, {5, 5});
    QApplication::sendEvent(&row, &enter);
    infoListBackgroundBox* box = row.backgroundView();
    row.setBackgroundColor(QColor(40, 50, 60));
    EXPECT_EQ(row.backgroundView(), box);
    EXPECT_EQ(row.backgroundColor(), QColor(40, 50, 60));
    // The new colour becomes both the base and the current colour, so the hover look is dropped.
    EXPECT_EQ(row.baseColor(), QColor(40, 50, 60));
    // Unlike the plain coloured row, whose box fills the row with radius 4 and no border, the
    // clickable row's box is 198 wide starting at x = 1, with radius 5 and a one-point border.
    EXPECT_EQ(box->geometry(), QRect(1, 0, 198, 30));
    EXPECT_EQ(box->cornerRadius, 5);
    EXPECT_EQ(box->borderWidth, 1);
    EXPECT_TRUE(row.graphicsEffect());
}

// Builds a record shared by several tests: pid 77, duration 95, the sleep-preventing type and the
// "Created" action; tests then change single fields.
pmProcessAssertionRef assertion(const QString& process, const QString& message)
{
    auto record = std::make_shared<pmProcessAssertion>();
    record->processName = process;
    record->pid = QStringLiteral("77");
    record->message = message;
    record->assertionType = QStringLiteral("PreventUserIdleSystemSleep");
    record->action = QStringLiteral("Created");
    record->duration = 95;
    return record;
}

// Turns an HTML tooltip into plain text through a QTextDocument.
QString plainFrom(const QString& toolTip)
{
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

// Square image filled with one colour, used as a process icon of a chosen size.
QImage iconImage(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(processAssertionViewTest, IconMovesTheTextsOnce)
{
    QWidget list;
    list.resize(320, 100);
    processAssertionView row(&list);
    // The icon well starts hidden.
    EXPECT_FALSE(row.iconWell().isVisibleTo(&row));
    row.setBounds(0, 0, 320, 40);
    // A null image leaves the well hidden and the name at x = 10.
    row.setIcon(QImage());
    EXPECT_EQ(row.processDisplayName().x(), 10) << "no icon, nothing moves";
    row.setIcon(iconImage(512, Qt::blue));
    // Any icon is shown in a 16 by 16 well at (6,4), so the texts start at 26. The message then
    // runs to 310, the row's 320 width less 10.
    EXPECT_EQ(row.iconWell().geometry(), QRect(6, 4, 16, 16));
    EXPECT_TRUE(row.iconWell().isVisibleTo(&row));
    EXPECT_EQ(row.processDisplayName().x(), 26);
    EXPECT_EQ(row.processMessage().geometry().left(), 26);
    EXPECT_EQ(row.processMessage().width(), 284);
    // A second icon changes only the image; the texts are not moved a second time.
    row.setIcon(iconImage(12, Qt::red));
    EXPECT_EQ(row.iconWell().image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(row.processMessage().geometry(), QRect(26, 17, 284, 20));
}

TEST(processAssertionViewTest, TextsTooltipsAndDurationFit)
{
    rowsFlagsScope flags(false);
    auto plain = assertion(QStringLiteral("backupd"), QStringLiteral("Q&A <b>x</b>"));
    auto audio = assertion(QStringLiteral("coreaudiod"), QStringLiteral("com.apple.audio.context"));
    audio->createdForApplicationName = QStringLiteral("Music");
    auto both = assertion(QStringLiteral("mds"), QStringLiteral("m"));
    both->createdForApplicationName = QStringLiteral("Mail");
    both->createdForPID = QStringLiteral("123");
    both->dateTime = fw::Date(2024, 6, 3, 2, 30, 0);
    auto pidOnly = assertion(QStringLiteral("mds"), QStringLiteral("m"));
    pidOnly->createdForPID = QStringLiteral("123");
    pidOnly->action.clear();
    auto appNoDate = assertion(QStringLiteral("mds"), QStringLiteral("m"));
    appNoDate->createdForApplicationName = QStringLiteral("Mail");
    auto emptyGroup = std::make_shared<pmProcessAssertionGroup>();
    emptyGroup->processName = QStringLiteral("mds");
    emptyGroup->pid = QStringLiteral("9");
    emptyGroup->message = QStringLiteral("m");
    emptyGroup->assertionType = QStringLiteral("BackgroundTask");
    struct Case {
        const char* name;
        pmProcessAssertionRef record;
        bool original;
        QString message;
        QString toolTip;
    };
    // Tooltip lines shared by the "mds" records: process and pid, message, and assertion type.
    // Below them come the action line and then a line with the optional date and the creator.
    const QString head = QStringLiteral("mds ( 77 )\nm\nPreventUserIdleSystemSleep\n");
    // The cases show that an application name is preferred over a creating PID, that a missing
    // action leaves an empty line, that a missing date leaves the creator line starting with " -
    // ", and that a group is not trimmed.
    const Case cases[] = {
        {"ampersand and markup as they are", plain, false, QStringLiteral("Q&A <b>x</b>"),
         QStringLiteral("backupd ( 77 )\nQ&A <b>x</b>\nPreventUserIdleSystemSleep\nCreated")},
        {"audio for its application", audio, false, QStringLiteral("Audio for \"Music\"."), {}},
        {"original reasons", audio, true, QStringLiteral("com.apple.audio.context"), {}},
        {"application wins over PID", both, false, QStringLiteral("m"),
         head + QStringLiteral("Created\n") + KIV::abbreviatedDateAndTime(fw::Date(2024, 6, 3, 2, 30, 0)) +
             QStringLiteral(" - Created for \"Mail\".")},
        {"PID without action", pidOnly, false, QStringLiteral("m"),
         head + QStringLiteral("\n - Created for PID 123.")},
        {"creator without date", appNoDate, false, QStringLiteral("m"),
         head + QStringLiteral("Created\n - Created for \"Mail\".")},
        {"empty group is not trimmed", emptyGroup, false, QStringLiteral("m"),
         QStringLiteral("mds ( 9 )\nm\nBackgroundTask\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        infoPanelWakeReasonView::showOriginalReasons = c.original;
        processAssertionView row(nullptr);
        row.setAssertion(c.record);
        EXPECT_EQ(row.processMessage().QLabel::text(), c.message);
        if (!c.toolTip.isNull())
            EXPECT_EQ(row.processMessage().toolTip(), plainToolTip(c.toolTip));
        QString name = c.record->processName;
        QString message = c.record->message;
        ns::Ref<ns::Image> icon;
        // Builds the expected friendly name and icon the same way the row does, from copies of the
        // record's fields.
        pmAssertionManagement::cleanedUpNameMessage(name, message, icon);
        EXPECT_EQ(row.processDisplayName().QLabel::text(), c.original ? c.record->processName : name);
        // The icon follows what cleanedUpNameMessage produces, even when raw reasons are shown.
        EXPECT_EQ(row.iconWell().isVisibleTo(&row), bool(icon)) << "the icon stays with original reasons";
        // The duration keeps its right edge at 286 and fits its text; the name ends 8
        // points before it.
        const QLabel& duration = row.processDuration();
        // The duration label's right edge is fixed at 286 and it is as wide as its text. The name
        // is sized to stop 8 points before the duration's left edge.
        EXPECT_EQ(duration.x() + duration.width(), 286);
        EXPECT_EQ(duration.width(), duration.sizeHint().width());
        EXPECT_EQ(row.processDisplayName().x() + row.processDisplayName().width(), duration.x() - 8);
    }
}

TEST(processAssertionViewTest, PeriodsWithinTheWindow)
{
    rowsFlagsScope flags(false);
    const fw::Date windowStart(2024, 6, 3, 2, 0, 0);
    // Makes a record starting at the given time on the test day, lasting the given number of
    // seconds.
    auto at = [](int hour, int minute, double duration) {
        auto record = assertion(QStringLiteral("mds"), QStringLiteral("m"));
        record->dateTime = fw::Date(2024, 6, 3, hour, minute, 0);
        record->duration = duration;
        return record;
    };
    auto group = std::make_shared<pmProcessAssertionGroup>();
    group->processName = QStringLiteral("mds");
    group->item = {at(2, 30, 900), at(1, 50, 1200), at(3, 0, 60)};
    auto undated = assertion(QStringLiteral("mds"), QStringLiteral("m"));
    auto brokenGroup = std::make_shared<pmProcessAssertionGroup>();
    brokenGroup->item = {at(2, 30, 900), undated};
    struct Case {
        const char* name;
        pmProcessAssertionRef record;
        double windowLength;
        std::vector<processAssertionView::period> periods;
        bool logged;
    };
    // Each period is a start and a length, as fractions of the window. With the window starting at
    // 2:00 and lasting 7200 s, a 900 s record at 2:30 gives {1800/7200 = 0.25, 900/7200 = 0.125}.
    // A record that starts at 1:50 gets a negative start, and groups keep their element order.
    const Case cases[] = {
        {"one record", at(2, 30, 900), 7200, {{0.25, 0.125}}, false},
        {"began before the window", at(1, 50, 1200), 7200, {{-600.0 / 7200, 1200.0 / 7200}}, false},
        {"group in element order", group, 7200, {{0.25, 0.125}, {-600.0 / 7200, 1200.0 / 7200}, {0.5, 60.0 / 7200}},
         false},
        {"empty group", std::make_shared<pmProcessAssertionGroup>(), 7200, {}, false},
        {"record without date", undated, 7200, {}, true},
        {"group with an undated element", brokenGroup, 7200, {}, true},
        {"window without length", at(2, 30, 900), 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogLines log;
        processAssertionView row(nullptr);
        row.setAssertionWithDateAndDuration(c.record, windowStart, c.windowLength);
        // An undated record, or a group with one undated element, gives no periods and logs the
        // line; a window of zero length gives no periods without logging.
        ASSERT_EQ(row.assertionPeriods.size(), c.periods.size());
        for (std::size_t i = 0; i < c.periods.size(); ++i) {
            EXPECT_NEAR(row.assertionPeriods[i].first, c.periods[i].first, 1e-12);
            EXPECT_NEAR(row.assertionPeriods[i].second, c.periods[i].second, 1e-12);
        }
        EXPECT_EQ(log.lines().contains(QStringLiteral(
                      "processAssertionView.setAssertionWithDateAndDuration Unable to update the display as NOE occured.")),
                  c.logged);
        // The message is filled in even when the periods fail.
        EXPECT_EQ(row.processMessage().QLabel::text(), c.record->message) << "texts are set before any error";
    }
    LogLines log;
    processAssertionView row(nullptr);
    row.setAssertion(undated);
    // setAssertion alone computes no periods, so an undated record logs nothing.
    EXPECT_TRUE(log.lines().isEmpty()) << "a record without date needs no date without periods";
}

TEST(processAssertionViewTest, TimeBarRectangles)
{
    struct Case {
        processAssertionView::period period;
        QRectF expected;
    };
    // Worked for a 296 wide, 4 high bar. {0.5, 0.001} starts at 148 and is widened to the 4
    // minimum. {-0.1, 0.2} is moved to x = 0 and keeps its 59.2 width. {0.95, 0.1} would end past
    // 296, so it is moved left to 296 − 29.6 = 266.4. {0.2, 1.5} becomes 444 wide at 296 − 444 =
    // −148. {1.2, 0} becomes 4 wide at 292.
    const Case cases[] = {
        {{0.5, 0.001}, {148, 0, 4, 4}},
        {{-0.1, 0.2}, {0, 0, 59.2, 4}},
        {{0.95, 0.1}, {266.4, 0, 29.6, 4}},
        {{0.2, 1.5}, {-148, 0, 444, 4}},
        {{1.2, 0.0}, {292, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period.first << ", " << c.period.second);
        const auto rectangles = processAssertionView::timeBarRectangles({c.period}, 296, 4);
        ASSERT_EQ(rectangles.size(), 1U);
        EXPECT_NEAR(rectangles[0].x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(rectangles[0].width(), c.expected.width(), 1e-9);
        EXPECT_EQ(rectangles[0].height(), 4);
    }
    // Painted: orange where a period lies, the row's background elsewhere.
    processAssertionView row(nullptr);
    // The period {0.5, 0.1} covers x 148 to 177.6 at width 296, so pixel 160 is orange and pixel
    // 100 is not.
    row.assertionPeriods = {{0.5, 0.1}};
    row.resize(296, 40);
    const QImage bar = row.visualMap().grab().toImage();
    EXPECT_EQ(bar.pixelColor(160, 2), QColor(255, 149, 0));
    EXPECT_NE(bar.pixelColor(100, 2), QColor(255, 149, 0));
    // At width 592 the same period covers 296 to 355.2, so pixel 320 is orange.
    row.setBounds(0, 0, 592, 40);
    const QImage wider = row.visualMap().grab().toImage();
    EXPECT_EQ(wider.pixelColor(320, 2), QColor(255, 149, 0)) << "periods scale to the new width";
}

// Lays out a header, three process rows, a second header and two clickable rows in a light or dark
// palette for the screenshots. Each process row starts 10 minutes after the previous one and lasts
// 300, 600 and 900 s in a 1800 s window; the third, at {2/3, 1/2}, would run past the right edge,
// so its bar is moved left.
void showRows(QWidget& list, bool dark)
{
    list.setPalette(dark ? KIV::darkPalette() : KIV::lightPalette());
    auto* layout = new QVBoxLayout(&list);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(2);
    auto header = [&](const char* caption) {
        auto* row = new infoListHeader(&list, QString::fromLatin1(caption));
        row->setFixedHeight(30);
        layout->addWidget(row);
    };
    header("Potential Software Causes");
    int n = 0;
    // Alternates Base and AlternateBase. n is shared by both loops, so the stripes carry on after
    // the second header.
    auto colour = [&] { return list.palette().color(n++ % 2 == 0 ? QPalette::Base : QPalette::AlternateBase); };
    // Covers a large image scaled into the well, a small one and a null image that shows no icon.
    const QImage icons[] = {iconImage(64, QColor(60, 140, 220)), iconImage(12, QColor(120, 200, 90)), QImage()};
    const char* owners[] = {"coreaudiod", "backupd", "mds_stores"};
    for (int i = 0; i < 3; ++i) {
        auto* row = new processAssertionView(&list);
        row->setFixedHeight(40);
        layout->addWidget(row);
        auto record = assertion(QString::fromLatin1(owners[i]), QStringLiteral("Q&A: holding \"sleep\" & <b>more</b>"));
        record->createdForApplicationName = i == 0 ? QStringLiteral("Music") : QString();
        record->dateTime = fw::Date(2024, 6, 3, 2, 10 * i, 0);
        record->duration = 300.0 * (i + 1);
        row->setIcon(icons[i]);
        row->setAssertionWithDateAndDuration(record, fw::Date(2024, 6, 3, 2, 0, 0), 1800);
        row->setBackgroundColor(colour());
    }
    header("Insomnia");
    for (const char* label : {"Maintenance (Scheduled)", "Network activity (Wi-Fi)"}) {
        auto* row = new countingClickable(&list);
        row->setFixedHeight(24);
        auto* text = new fw::Label(row);
        text->QWidget::setGeometry(10, 3, 250, 18);
        text->QLabel::setText(QString::fromLatin1(label));
        layout->addWidget(row);
        row->setBackgroundColor(colour());
    }
    // The list takes the height the layout asks for, so every row is in the shot.
    list.resize(296, layout->sizeHint().height());
}

TEST(processAssertionViewTest, Screenshots)
{
    rowsFlagsScope flags(false);
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        QWidget list;
        list.setAutoFillBackground(true);
        showRows(list, dark);
        list.show();
        QApplication::processEvents();
        const QImage shot = list.grab().toImage();
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/rows%1.png").arg(dark ? "Dark" : "Light")));
    }
}

}
