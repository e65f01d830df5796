// Recorded settings: the one-line setting row (its icon or text, the sleep-timer warning,
// the widths measured from the row) and the grouped listing of a whole snapshot.
#include "history/rows/NCSettingsListView.h"
#include "history/rows/settingsSnapshotListing.h"
#include "history/rows/settingsView.h"

#include "bridge/Foundation.h"
#include "fw/Scheduler.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/ScriptedDialogs.h"
#include "kit/KIVDialogs.h"
#include "tracking/recordedsettings/settingsText.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

void PrintTo(const settingsSnapshotRow& row, std::ostream* out)
{
    *out << '{' << row.key.toStdString() << " | " << row.value.toStdString() << " | " << row.level << '}';
}

namespace {

using snapshotRows = QVector<settingsSnapshotRow>;

// Each case gives one value and one numeric kind, and checks whether the row shows text or an
// icon. For icons it also checks the light and image picked. From the table: kind 4 turns the
// string "true" into available and "FALSE" into none, but leaves "yes" as text. Kind 2 maps true
// to none and 0 to available. Kind 0 maps 2 to asleep, true to available, and both -1 and 7 to
// partial. Kind 9 with 1 gives available.
TEST(SettingRow, KindsPickTheImageOrTheText)
{
    using S = settingsView::status;
    // light and image are read only for icon cases; the text case's nullptr image is never reached
    // because the loop continues before it.
    struct Case {
        QVariant value;
        qint64 type;
        bool isText;
        S light;
        const char* image;
    };
    const Case cases[] = {
        {"true", 4, false, S::available, "NSImageNameStatusAvailable"},
        {"FALSE", 4, false, S::none, "NSImageNameStatusNone"},
        {"yes", 4, true, S::none, nullptr},
        {true, 2, false, S::none, "NSImageNameStatusNone"},
        {0, 2, false, S::available, "NSImageNameStatusAvailable"},
        {false, 3, false, S::available, "NSImageNameStatusAvailable"},
        {2, 0, false, S::asleep, "zzzTemplate"},
        {-1, 0, false, S::partial, "NSStatusPartiallyAvailableFlat"},
        {7, 0, false, S::partial, "NSStatusPartiallyAvailableFlat"},
        {true, 0, false, S::available, "NSImageNameStatusAvailable"},
        {1, 9, false, S::available, "NSImageNameStatusAvailable"},
    };
    // The rows are given a 320-wide parent so each lays out as it would in a list. The parent owns
    // them and deletes them when the test ends.
    QWidget list;
    list.resize(320, 400);
    for (const Case& c : cases) {
        // Several cases share a value such as true, so the trace names both the value and the
        // kind.
        SCOPED_TRACE(c.value.toString().toStdString() + " kind " + std::to_string(c.type));
        auto* row = new settingsView(&list);
        row->resize(320, 24);
        row->setDetails(QStringLiteral("Name"), c.value, c.type, QString());
        EXPECT_EQ(row->display().isText, c.isText);
        // isVisibleTo(row) reads the labels' own visibility within the row, so this works although
        // the row is never shown on screen.
        EXPECT_EQ(row->settingStringValue()->isVisibleTo(row), c.isText);
        EXPECT_EQ(row->settingValueIcon()->isVisibleTo(row), !c.isText);
        if (c.isText)
            continue;
        EXPECT_EQ(row->display().light, c.light);
        // Comparing the image name catches a right light paired with the wrong picture.
        EXPECT_EQ(settingsView::imageNameFor(row->display().light), QString::fromLatin1(c.image));
        // This checks that an image actually loaded for that name, not only that a name was
        // chosen.
        EXPECT_FALSE(row->settingValueIcon()->image().isNull());
    }
}

// Only the row named settingsText::kSystemSleepTimerInMins gets the warning prefix, and only when
// its value is zero, whether given as the string "0" or as the integer 0. A value of 10 leaves the
// name plain. A similarly named timer set to "0" gets no warning. In every case the value label
// shows the value's text unchanged.
TEST(SettingRow, TheSystemSleepTimerOfZeroIsWarnedOf)
{
    const QString timer = settingsText::kSystemSleepTimerInMins();
    struct Case {
        QString name;
        QVariant value;
        QString shown;
    };
    const Case cases[] = {
        {timer, QStringLiteral("0"), QStringLiteral("\u26A0\uFE0F ") + timer},
        {timer, 0, QStringLiteral("\u26A0\uFE0F ") + timer},
        {timer, 10, timer},
        {QStringLiteral("Screen Off Timer (in Mins)"), QStringLiteral("0"), QStringLiteral("Screen Off Timer (in Mins)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        settingsView row(nullptr);
        row.setDetails(c.name, c.value, settingsView::text, QString());
        // The call is qualified so the QLabel member is used even where fw::Label declares a
        // text() of its own.
        EXPECT_EQ(row.settingName()->QLabel::text(), c.shown);
        EXPECT_EQ(row.settingStringValue()->QLabel::text(), c.value.toString());
    }
}

// The text row sizes its value label to the size hint and ends it 14 pixels before the row's right
// edge, at 306. The name starts at x 10 and stops 8 pixels before the value. The icon row places a
// 16 by 16 icon at x 320 - 10 - 16 = 294 and y 4, centred in the 24-high row. Its name ends at
// 286.
TEST(SettingRow, LabelsAreMeasuredAtTheRowsWidth)
{
    QWidget list;
    list.resize(320, 100);
    auto* textRow = new settingsView(&list);
    textRow->resize(320, 24);
    textRow->setDetails(QStringLiteral("Display"), 180, settingsView::text, QStringLiteral("<b>explained</b>"));
    const fw::Label& value = *textRow->settingStringValue();
    EXPECT_EQ(value.width(), value.sizeHint().width());
    EXPECT_EQ(value.x() + value.width(), 320 - 14);
    EXPECT_EQ(textRow->settingName()->x(), 10);
    EXPECT_EQ(textRow->settingName()->x() + textRow->settingName()->width(), value.x() - 8);
    // The HTML explanation passed in becomes the row tooltip through plainToolTip. The icon row is
    // given an empty explanation, so it gets no tooltip.
    EXPECT_EQ(textRow->toolTip(), plainToolTip(QStringLiteral("<b>explained</b>")));

    auto* iconRow = new settingsView(&list);
    iconRow->resize(320, 24);
    iconRow->setDetails(QStringLiteral("Lid"), 1, settingsView::statusByValue, QString());
    const QRect icon = iconRow->settingValueIcon()->geometry();
    EXPECT_EQ(icon, QRect(320 - 10 - 16, 4, 16, 16));
    EXPECT_EQ(iconRow->settingName()->x() + iconRow->settingName()->width(), icon.x() - 8);
    EXPECT_TRUE(iconRow->toolTip().isEmpty());
}

// Wraps a body in the XML property-list header and root dict, so each case writes only its keys.
QString snapshotPlist(const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\"><dict>") +
           body + QStringLiteral("</dict></plist>");
}

// The dialog runner is pointed at fw::DialogHost so that a listing error raises a dialog that
// fw::ScriptedDialogs can capture. TearDown restores the previous runner so later tests keep
// theirs.
class SettingsSnapshotListing : public testing::Test {
protected:
    void SetUp() override
    {
        // As at launch: numbers of property lists read as numbers.
        Foundation::init();
        previousRunner = KIV::setDialogRunner([](const fw::DialogRequest& request) { return fw::DialogHost::run(request); });
    }
    void TearDown() override { KIV::setDialogRunner(previousRunner); }

    fw::ManualClock clock;
    KIV::DialogRunner previousRunner;
};

TEST_F(SettingsSnapshotListing, GroupsNestingAndOthers)
{
    // Each expected row is key, value and level. Every group ends with an empty row, except the
    // trailing Others group of top-level scalars.
    struct Case {
        const char* name;
        QString text;
        snapshotRows rows;
    };
    // Known keys get captions, such as pmsettings becoming Power Management. An integer stays
    // 1234, while a real is grouped as 1,234.5. A true in pmsettings reads True, but YES
    // elsewhere. Array members become Item 1, Item 2 with their contents at level 1. Unknown
    // dictionary keys are captioned by themselves. The nocturo group lists only the rows its
    // status value yields and drops its other keys: 0 gives one Bluetooth row, 3 gives two Power
    // Source rows and that row.
    const Case cases[] = {
        {"plist settings group",
         snapshotPlist("<key>pmsettings</key><dict><key>sleep</key><integer>1234</integer>"
               "<key>ratio</key><real>1234.5</real><key>womp</key><true/></dict>"),
         {{"Power Management", "", 0}, {"sleep", "1234", 0}, {"ratio", "1,234.5", 0}, {"womp", "True", 0}, {"", "", 0}}},
        {"plist array of dictionaries",
         snapshotPlist("<key>IOPMScheduledPowerEvents</key><array><dict><key>time</key><string>a</string></dict>"
               "<dict><key>time</key><string>b</string></dict></array>"),
         {{"Scheduled Power Events", "", 0},
          {"Item 1", "", 0},
          {"time", "a", 1},
          {"Item 2", "", 0},
          {"time", "b", 1},
          {"", "", 0}}},
        {"unknown key captioned by itself, one Others row",
         snapshotPlist("<key>IOPMRepeatingPowerEvents</key><dict><key>on</key><string>x</string></dict>"
               "<key>flag</key><true/>"),
         {{"IOPMRepeatingPowerEvents", "", 0}, {"on", "x", 0}, {"", "", 0}, {"Others", "", 0}, {"flag", "YES", 0}}},
        {"plist status 0",
         snapshotPlist("<key>nocturo</key><dict><key>NCDozoveDararOdazuvazodStatus</key><integer>0</integer>"
               "<key>hidden</key><string>x</string></dict>"),
         {{"Nocturo", "", 0}, {"Bluetooth Discoverable", "Off", 0}, {"", "", 0}}},
        {"plist product group without status",
         snapshotPlist("<key>nocturo</key><dict><key>hidden</key><string>x</string></dict>"),
         {{"Nocturo", "", 0}, {"", "", 0}}},
        {"JSON status bits",
         QStringLiteral(R"({"nocturo": {"NCDozoveDararOdazuvazodStatus": 3}})"),
         {{"Nocturo", "", 0},
          {"Power Source", "Battery", 0},
          {"Power Source", "AC Adaptor", 0},
          {"Bluetooth Discoverable", "Off", 0},
          {"", "", 0}}},
        {"JSON product group without status, nested",
         QStringLiteral(R"({"nocturo": {"a": {"b": true}}, "dnd_prefs": {"x": "y"}, "n": 5})"),
         {{"Do Not Disturb", "", 0},
          {"x", "y", 0},
          {"", "", 0},
          {"Nocturo", "", 0},
          {"a", "", 0},
          {"b", "YES", 1},
          {"", "", 0},
          {"Others", "", 0},
          {"n", "5", 0}}},
        {"empty text", QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const settingsSnapshotListing listing = listSettingsSnapshot(c.text);
        // errorExplanation is printed on failure so that an unexpected parse error shows its
        // reason.
        EXPECT_TRUE(listing.errorMessage.isEmpty()) << listing.errorExplanation.toStdString();
        EXPECT_EQ(listing.rows, c.rows);
    }
}

// An unknown plist element, truncated XML, a plist whose root is an array, truncated JSON and a
// JSON array root each leave no rows and raise exactly one dialog. Inputs starting with <?xml get
// the plist message; the rest get the JSON one.
TEST_F(SettingsSnapshotListing, UnreadableTextShowsAnErrorAndNoRows)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><plist><dict><key>a</key><zz>1</zz></dict></plist>", "Unable to process the plist data"},
        {"<?xml damaged", "Unable to process the plist data"},
        {"<?xml version=\"1.0\"?><plist><array/></plist>", "Unable to process the plist data"},
        {"{\"pmsettings\": ", "Unable to process the JSON data"},
        {"[1, 2]", "Unable to process the JSON data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh ScriptedDialogs per case means requests() counts only that case's dialog.
        fw::ScriptedDialogs dialogs;
        NCSettingsListView list(nullptr);
        list.showSettings(QString::fromUtf8(c.text));
        EXPECT_EQ(list.RowCount(), 0);
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.last().message, QString::fromUtf8(c.message));
    }
}

// The JSON text yields 7 rows: Power Management, AC Power, sleep, displaysleep, a blank row,
// Others and v. Row 1 is AC Power, and row 2 is its first member at level 1. A second showSettings
// appends rather than replaces, so the count doubles. The list is then rendered, and its
// screenshot must save successfully in the build tree.
TEST_F(SettingsSnapshotListing, TheListAppendsEachListingAndShowsItsLevels)
{
    NCSettingsListView list(nullptr);
    const QString text = QStringLiteral(R"({"pmsettings": {"AC Power": {"sleep": 10, "displaysleep": 0}}, "v": true})");
    list.showSettings(text);
    const int once = list.RowCount();
    EXPECT_EQ(once, 7);
    EXPECT_EQ(list.CellTextAt(1, 0), QStringLiteral("AC Power"));
    EXPECT_EQ(list.RowLevelAt(2), 1);
    list.showSettings(text);
    EXPECT_EQ(list.RowCount(), 2 * once);

    list.resize(420, 260);
    list.setColumnWidth(0, 220);
    list.show();
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(list.grab().toImage().save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/settingsList.png")));
}

}
