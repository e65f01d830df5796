// The view options window: what it loads, what each control stores and announces, and that
// there is one window at a time.
#include "history/viewoptions/viewOptions.h"

#include "bridge/messaging/klNotificationCenter.h"
#include "fw/Scheduler.h"
#include "fw/ui/Label.h"
#include "history/calendar/calendarViewBase.h"
#include "history/calendar/calendarViewLTR.h"
#include "history/infopanel/Infopanel.h"
#include "history/rows/infoPanelWakeReasonView.h"
#include "history/rows/wakeReasonNaming.h"
#include "support/StandardDefaultsScope.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Keeps notification names in arrival order. The two values are dropped because the tests check
// only which notifications went out and in what order.
class viewOptionsMessages : public QObject, public klNotificationListener {
public:
    void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) override
    {
        (void)value1;
        (void)value2;
        names << name;
    }
    QStringList names;
};

// SetUp resets the notification centre and switches every preference off before listening, so each
// test starts all-off and hears only its own messages. TearDown closes any window left open and
// clears everything again.
class ViewOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        klNotificationCenter::resetForTesting();
        setAll(false);
        // These are the four names the window sends: view mode change, calendar refresh, sidebar
        // selection update and wake-reason naming change.
        klNotificationCenter::listen(&heard, {viewOptions::kViewModeChanged, viewOptions::kCalendarNeedsRefreshing,
                                              viewOptions::kSidebarUpdateSelectedItem,
                                              QString::fromUtf16(wakeReasonNaming::kChangedNotification)});
    }
    void TearDown() override
    {
        if (window)
            window->close();
        setAll(false);
        klNotificationCenter::resetForTesting();
    }
    // Sets every preference the window shows. Most go through setters; hidePowerManagement and
    // showOriginalReasons are assigned directly.
    static void setAll(bool on)
    {
        calendarViewBase::setShowBatteryAsmAh(on);
        calendarViewLTR::setShow14Days(on);
        calendarViewLTR::setIsRollingView(on);
        calendarViewBase::setVerticalOrderNewestFirst(on);
        calendarViewBase::setIgnoreAutomatedWakes(on);
        calendarViewBase::setIgnoreNotificationWakes(on);
        calendarViewBase::setIgnoreNocturoUpdates(on);
        calendarViewBase::setShowBluetoothScreenWakes(on);
        Infopanel::setShowAllAssertions(on);
        Infopanel::hidePowerManagement = on;
        infoPanelWakeReasonView::showOriginalReasons = on;
    }
    // What the controls show: the checked or selected ones' captions.
    QStringList shown() const
    {
        QStringList on;
        // findChildren returns radio buttons and check boxes alike, so the list mixes each pair's
        // selected radio with the ticked boxes. Sorting makes the comparison independent of layout
        // order.
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->isChecked())
                on << button->text();
        on.sort();
        return on;
    }
    QStringList delivered()
    {
        // Advances the manual clock one step before reading, so anything due by then is delivered.
        // The names are then cleared, so each call returns only what arrived since the previous
        // one.
        clock.advance(1);
        QStringList names = heard.names;
        heard.names.clear();
        return names;
    }

    // Gives the test its own standard defaults store, which the end of
    // EachControlStoresAtOnceAndAnnounces reads back.
    testsupport::StandardDefaultsScope defaults;
    fw::ManualClock clock;
    viewOptionsMessages heard;
    QPointer<viewOptions> window;
};

// With everything off, the wake boxes are ticked, because a tick means those wakes are shown
// rather than ignored. With everything on, those boxes clear and the other choices tick. Opening
// the window writes and announces nothing. "&&" is Qt's escape for a literal ampersand in button
// text.
TEST_F(ViewOptionsTest, OpensShowingThePreferencesWithoutWritingOrAnnouncing)
{
    window = viewOptions::implicitWindow();
    EXPECT_EQ(shown(), QStringList({"Automated Wakes", "Nocturo && macOS updates", "Notification Wakes", "Only 7 Days",
                                    "Top Down", "Week based"}));
    EXPECT_TRUE(window->infoPanelOptions(3)->isEnabled());
    EXPECT_TRUE(delivered().isEmpty());
    EXPECT_EQ(window->size(), QSize(234, 430));
    EXPECT_EQ(window->calendarOptions(4)->text(), QStringLiteral("Bluetooth Wakes"));
    EXPECT_EQ(window->calendarOptions(3), nullptr);
    EXPECT_EQ(window->groupTitle(2)->text(), QStringLiteral("Overall"));
    window->close();

    setAll(true);
    // This call discards whatever setAll produced, so the later empty check concerns only opening
    // the window.
    delivered();
    window = viewOptions::implicitWindow();
    EXPECT_EQ(shown(), QStringList({"14 Days", "Battery as mAh instead of %", "Bluetooth Wakes", "Bottom Up", "Rolling",
                                    "Show all activity", QStringLiteral("Use \uF8FF labels for things")}));
    // Held in memory only and never shown back.
    EXPECT_FALSE(window->infoPanelOptions(3)->isChecked());
    // The box is disabled because Show all activity is on, as the next test shows.
    EXPECT_FALSE(window->infoPanelOptions(3)->isEnabled());
    EXPECT_TRUE(delivered().isEmpty());
}

// All cases click controls on one window in order, so each click starts from the state the
// previous one left. Automated Wakes is clicked twice: the first click unticks it and stores
// ignore as true, the second stores false. Original names sends the naming change and then a
// refresh. Hide power management sends only the sidebar update.
TEST_F(ViewOptionsTest, EachControlStoresAtOnceAndAnnounces)
{
    window = viewOptions::implicitWindow();
    const QString mode = viewOptions::kViewModeChanged;
    const QString refresh = viewOptions::kCalendarNeedsRefreshing;
    const QString sidebar = viewOptions::kSidebarUpdateSelectedItem;
    struct Case {
        const char* name;
        QAbstractButton* control;
        std::function<bool()> preference;
        bool stored;
        QStringList messages;
    };
    const Case cases[] = {
        {"Rolling", window->calendarPeriodMode(1), calendarViewLTR::isRollingView, true, {mode}},
        {"Week based", window->calendarPeriodMode(0), calendarViewLTR::isRollingView, false, {mode}},
        {"14 Days", window->calendarVisiblePeriod(1), calendarViewLTR::show14Days, true, {mode}},
        {"Bottom Up", window->calendarVerticalOrder(1), calendarViewBase::verticalOrderNewestFirst, true, {mode}},
        {"Automated Wakes off", window->calendarOptions(0), calendarViewBase::ignoreAutomatedWakes, true, {refresh}},
        {"Automated Wakes on", window->calendarOptions(0), calendarViewBase::ignoreAutomatedWakes, false, {refresh}},
        {"Bluetooth Wakes", window->calendarOptions(4), calendarViewBase::showBluetoothScreenWakes, true, {refresh}},
        {"Updates off", window->calendarOptions(2), calendarViewBase::ignoreNocturoUpdates, true, {refresh}},
        {"mAh", window->infoPanelOptions(2), calendarViewBase::showBatteryAsmAh, true, {refresh}},
        {"original names", window->infoPanelOptions(1), [] { return infoPanelWakeReasonView::showOriginalReasons; },
         true, {QString::fromUtf16(wakeReasonNaming::kChangedNotification), refresh}},
        {"hide power management", window->infoPanelOptions(3), [] { return Infopanel::hidePowerManagement; }, true,
         {sidebar}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // click() toggles the control as a user would, and the preference must already be stored
        // straight after, without closing the window.
        c.control->click();
        EXPECT_EQ(c.preference(), c.stored);
        EXPECT_EQ(delivered(), c.messages);
    }
    // Radio pairs are independent groups.
    EXPECT_TRUE(window->calendarPeriodMode(0)->isChecked());
    EXPECT_TRUE(window->calendarVisiblePeriod(1)->isChecked());
    EXPECT_TRUE(window->calendarVerticalOrder(1)->isChecked());
    // These keys show the clicks reached the defaults store, not only the in-memory setters.
    EXPECT_TRUE(defaults.store->boolForKey(QStringLiteral("nocturo.calendarView.show14Days")));
    EXPECT_TRUE(defaults.store->boolForKey(QStringLiteral("infoPanelWakeReasonView.showOriginalReasons")));
}

// With hide power management ticked, turning Show all activity on disables that box but keeps its
// tick. Turning it off enables the box again. Each of the three clicks sends one sidebar update.
TEST_F(ViewOptionsTest, ShowAllActivityDisablesHidingPowerManagement)
{
    window = viewOptions::implicitWindow();
    window->infoPanelOptions(3)->click();
    window->infoPanelOptions(0)->click();
    EXPECT_TRUE(Infopanel::showAllAssertions());
    EXPECT_FALSE(window->infoPanelOptions(3)->isEnabled());
    EXPECT_TRUE(window->infoPanelOptions(3)->isChecked());
    window->infoPanelOptions(0)->click();
    EXPECT_TRUE(window->infoPanelOptions(3)->isEnabled());
    EXPECT_EQ(delivered(), QStringList(3, viewOptions::kSidebarUpdateSelectedItem));
}

// While a window is open, implicitWindow returns it instead of building another. After it closes
// and events are processed, a new window reads the stored Bluetooth Wakes choice back. Counting
// open windows confirms only one viewOptions exists.
TEST_F(ViewOptionsTest, OneWindowAtATime)
{
    window = viewOptions::implicitWindow();
    window->calendarOptions(4)->click();
    EXPECT_EQ(viewOptions::implicitWindow(), window.data());
    EXPECT_TRUE(window->calendarOptions(4)->isChecked());
    window->close();
    QApplication::processEvents();
    window = viewOptions::implicitWindow();
    EXPECT_TRUE(window->calendarOptions(4)->isChecked());
    int open = 0;
    for (fw::Window* each : fw::Window::openWindows())
        open += dynamic_cast<viewOptions*>(each) != nullptr;
    EXPECT_EQ(open, 1);
}

// Saves one screenshot with the current palette and one with a hand-built dark palette. Each pass
// closes the window and processes events, so the next implicitWindow builds a fresh window under
// the new palette. The palette is restored afterwards for later tests.
TEST_F(ViewOptionsTest, Screenshots)
{
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    for (const bool dark : {false, true}) {
        const QPalette before = QApplication::palette();
        if (dark) {
            QPalette palette;
            palette.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
            palette.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
            palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
            palette.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
            palette.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
            palette.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
            QApplication::setPalette(palette);
        }
        window = viewOptions::implicitWindow();
        window->show();
        QApplication::processEvents();
        const QString file = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/viewOptions%1.png")
                                 .arg(dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
        EXPECT_TRUE(window->grab().toImage().save(file));
        window->close();
        QApplication::processEvents();
        QApplication::setPalette(before);
    }
}

}
