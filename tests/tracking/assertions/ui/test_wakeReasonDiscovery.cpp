/*
 * Tests the wake reason discovery window against a SQLite database made fresh in a temporary
 * folder for each test. The database holds the events, sessions and sleepSessions tables the
 * window reads. A test adds sleeps with addSleep, then calls scan with the database and either its
 * own classifier or none. It then reads the list widget: one row per sleep with a running number,
 * the kernel reason, the stored reason, the reason worked out now and a mark column.
 */
#include "tracking/assertions/ui/wakeReasonDiscovery.h"

#include "fw/Database.h"
#include "tests/fw/ui/UiTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

class RescanWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_ = std::make_shared<fw::Database>();
        db_->setDatabaseFile(dir_.filePath("sleepHistory.sqlite"));
        // If the database cannot be created, ASSERT_TRUE ends SetUp here and the test body is
        // skipped.
        ASSERT_TRUE(db_->CreateDatabase());
        db_->ExecuteSQL("CREATE TABLE events (startTotalSeconds INTEGER, type INTEGER, value TEXT, sessionUUID TEXT);"
                        "CREATE TABLE sessions (UUID TEXT, log TEXT);"
                        "CREATE TABLE sleepSessions (UUID TEXT, wakeReason TEXT, wakeReasonDiscovered TEXT);");
        window_ = fw::Window::create<wakeReasonDiscovery>();
    }
    // Deleting through the QPointer does nothing when the window is already gone, since data() is
    // then null.
    void TearDown() override { delete window_.data(); }

    // Each sleep is an event of type 2 with value '0', a session with the log text "log", and a
    // sleepSessions row holding the kernel reason and the stored reason, all under the same UUID.
    void addSleep(qint64 start, const char* uuid, const char* kernel, const char* stored)
    {
        db_->ExecuteSQL("INSERT INTO events VALUES (?, 2, '0', ?)", start, uuid);
        db_->ExecuteSQL("INSERT INTO sessions VALUES (?, ?)", uuid, "log");
        db_->ExecuteSQL("INSERT INTO sleepSessions VALUES (?, ?, ?)", uuid, kernel, stored);
    }

    QTemporaryDir dir_;
    std::shared_ptr<fw::Database> db_;
    QPointer<wakeReasonDiscovery> window_;
};

// The checks run in order, so "EC.LidOpen (User)" becomes "Lid opened" and "XHC1 RTC/Maintenance"
// becomes "USB device". An empty reason gives a null string, and anything else gives "Unknown: "
// plus the reason; the second argument is ignored.
QString byKernelReason(const QString& kernel, const QString&)
{
    if (kernel.startsWith("EC.LidOpen"))
        return "Lid opened";
    if (kernel.contains("XHC"))
        return "USB device";
    return kernel.isEmpty() ? QString() : "Unknown: " + kernel;
}

TEST_F(RescanWindow, ListsEverySleepUnderItsHeadings)
{
    addSleep(100, "A", "EC.LidOpen (User)", "Lid opened");
    addSleep(200, "B", "XHC1 RTC/Maintenance", "Maintenance wake");
    addSleep(300, "C", "", "");
    addSleep(400, "D", "NUB.SPMI0.SW3 XHC0", "usb device");
    window_->show();
    window_->scan(db_, byKernelReason);

    auto& list = window_->Listbox1();
    EXPECT_EQ(window_->windowTitle(), "Wake Reason Discovery");
    EXPECT_EQ(list.headerItem()->text(0), "Session UUID");
    EXPECT_EQ(list.headerItem()->text(1), "kIOPMRootDomainWakeReasonKey");
    EXPECT_EQ(list.headerItem()->text(2), "Old Reason");
    EXPECT_EQ(list.headerItem()->text(3), "New Reason");
    EXPECT_EQ(list.headerItem()->text(4), "");

    ASSERT_EQ(list.topLevelItemCount(), 4);
    // Only sleep B is marked, because its stored "Maintenance wake" differs from "USB device". D's
    // "usb device" differs only in case, and C's empty stored reason meets a null one, so neither
    // of them is marked.
    const char* const marks[] = {"", "*", "", ""};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.topLevelItem(i)->text(0), QString::number(i + 1));
        EXPECT_EQ(list.topLevelItem(i)->text(4), marks[i]);
    }
    EXPECT_EQ(list.topLevelItem(1)->text(3), "USB device");

    // The list fills the window and keeps the fixed columns when it grows.
    window_->resize(1000, 500);
    // A zero wait lets the queued resize and layout events run before the geometry and column
    // widths are read.
    QTest::qWait(0);
    EXPECT_EQ(list.geometry(), QRect(0, 0, 1000, 500));
    EXPECT_EQ(list.header()->sectionSize(0), 100);
    EXPECT_EQ(list.header()->sectionSize(4), 30);
    // Columns 1 and 3 come out the same width, give or take a pixel.
    EXPECT_NEAR(list.header()->sectionSize(1), list.header()->sectionSize(3), 1);
    window_->resize(800, 400);
    QTest::qWait(0);
    uitest::saveScreenshot(*window_, "wakeReasonDiscovery");
}

// Without a classifier, scan uses its own. "EC.LidOpen" gives "Laptop lid", equal to the stored
// reason. "EC.RTC" gives "Time based wake" against an empty stored reason and is marked.
// "acattach" gives "AC Adaptor", which differs from "ac adaptor" only in case and is not marked.
TEST_F(RescanWindow, UsesTheWakeReasonClassifier)
{
    addSleep(100, "A", "EC.LidOpen", "Laptop lid");
    addSleep(200, "B", "EC.RTC", "");
    addSleep(300, "C", "acattach", "ac adaptor");
    window_->scan(db_);
    auto& list = window_->Listbox1();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    const char* const derived[] = {"Laptop lid", "Time based wake", "AC Adaptor"};
    const char* const marks[] = {"", "*", ""};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.topLevelItem(i)->text(3), derived[i]);
        EXPECT_EQ(list.topLevelItem(i)->text(4), marks[i]);
    }
}

// A null database is refused with std::invalid_argument. With sleepSessions dropped, scan throws,
// and the list stays empty.
TEST_F(RescanWindow, WithoutDatabaseNothingIsListed)
{
    EXPECT_THROW(window_->scan(nullptr, byKernelReason), std::invalid_argument);
    db_->ExecuteSQL("INSERT INTO events VALUES (100, 2, '0', 'A')");
    db_->ExecuteSQL("DROP TABLE sleepSessions");
    EXPECT_ANY_THROW(window_->scan(db_, byKernelReason));
    EXPECT_EQ(window_->Listbox1().topLevelItemCount(), 0);
}

} // namespace
