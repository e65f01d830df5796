// The preferences window: its open sequence and page heights, the toolbar's page switch,
// the stored form of each switch, the menu-bar mode, the notification grid, closing, and
// pictures of the three pages.
#include "preferencesScope.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "fw/UserDefaults.h"
#include "kit/ui/KIVLaunchOnLogin.h"
#include "preferences/preferencesToolbar.h"
#include "statusbar/statusBarHandler.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What the window stored: the tracker's own keys live in the application's defaults, the
// others in the standard defaults object.
QVariantMap storedPreferences(preferencesScope& scope)
{
    // The scope's own store is inserted over the standard defaults' dictionary, so a key present
    // in both ends up with the store's value.
    QVariantMap stored = fw::UserDefaults::standardUserDefaults().dictionaryRepresentation();
    stored.insert(scope.userDefaults.store->dictionaryRepresentation());
    return stored;
}

// The tracker's keys start every case absent.
void forgetTrackerPreferences()
{
    // These four keys are removed from the standard defaults before each case; otherwise a value
    // clicked in by an earlier case could remain and break the checks that opening stores nothing
    // or that a key is absent.
    for (const char* key : {"sessionTracker.alertMeToUnknownReasons", "sessionTracker.collectLogOnWake",
                            "NCWindowBackgroundManager", "kiv.windowBackground.useTexture"})
        fw::UserDefaults::standardUserDefaults().removeObjectForKey(QLatin1String(key));
}

void choosePage(preferencesWindow& window, int page)
{
    // The toolbar item index is the page index, which the tests check through
    // Item(page)->isChecked() and PagePanel1().Value(); triggering the action takes the same path
    // as a click.
    window.toolie().Item(page)->trigger();
}

}

TEST(preferencesWindowTest, OpensOnTheGeneralPageAtItsHeightAndStoresNothing)
{
    // experimentalShown is true when the feature is already on or Option is held while the window
    // opens; height is the content height expected for that layout.
    struct Case {
        const char* name;
        bool experimental;
        bool optionKey;
        bool experimentalShown;
        int height;
    };
    // The experimental row adds 16 to the General page: 306 without it, 322 with it, whichever of
    // the two reasons shows it.
    const Case cases[] = {
        {"nothing stored", false, false, false, 306},
        {"experimental features on", true, false, true, 322},
        {"Option held while opening", false, true, true, 322},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh scope, whose destructor closes the window and restores the
        // globals before the next case starts.
        preferencesScope scope;
        forgetTrackerPreferences();
        // Both values are set before openWindow, because the window reads them while it opens.
        scope.application.setExperimentalFeatures(c.experimental);
        scope.optionKey = c.optionKey;
        preferencesWindow& window = scope.openWindow();
        EXPECT_TRUE(preferencesWindow::isOpen);
        EXPECT_EQ(window.windowTitle(), "Preferences");
        EXPECT_EQ(window.PagePanel1().Value(), preferencesWindow::kPageGeneral);
        EXPECT_TRUE(window.toolie().Item(0)->isChecked());
        EXPECT_EQ(!window.experimentalFeatures().isHidden(), c.experimentalShown);
        EXPECT_EQ(window.experimentalFeatures().Value(), c.experimental);
        EXPECT_EQ(window.contentHeight(), c.height);
        EXPECT_EQ(window.width(), preferencesWindow::kContentWidth);
        // An empty map here depends on forgetTrackerPreferences having cleared the tracker keys
        // first.
        EXPECT_TRUE(storedPreferences(scope).isEmpty());
    }
}

TEST(preferencesWindowTest, EachPageTakesItsMarkersHeightWithAndWithoutTheSlide)
{
    // Both passes must end in the same state, so the slide may change only how a switch looks, not
    // where it ends.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "without animation");
        preferencesScope scope;
        KIV::DesktopSettings::instance().setAnimationsEnabled(animated);
        preferencesWindow& window = scope.openWindow();
        struct Step {
            int page;
            int height;
            qint64 lastButtonIndex;
        };
        // Page 1 is chosen twice to check that choosing the current page again keeps its height
        // and lastButtonIndex; the last step returns to page 0 and its 306.
        for (const Step& step : {Step{2, 326, 2}, Step{1, 170, 1}, Step{1, 170, 1}, Step{0, 306, 0}}) {
            SCOPED_TRACE(step.page);
            choosePage(window, step.page);
            // The manual clock is advanced by 400 so any slide started by the switch has run to
            // its end before the checks.
            scope.clock.advance(400);

            EXPECT_EQ(window.PagePanel1().Value(), step.page);
            EXPECT_TRUE(window.toolie().Item(step.page)->isChecked());
            EXPECT_EQ(window.contentHeight(), step.height);
            EXPECT_EQ(window.lastButtonIndex, step.lastButtonIndex);
            // A left edge of 0 shows the panel back in its resting place after the slide.
            EXPECT_EQ(window.PagePanel1().Left(), 0);
        }
    }
}

TEST(preferencesWindowTest, TheSlideMovesTheOldPagesPictureOutOfViewInTheDirectionOfTheSwitch)
{
    preferencesScope scope;
    KIV::DesktopSettings::instance().setAnimationsEnabled(true);
    preferencesWindow& window = scope.openWindow();
    window.show();
    choosePage(window, 2);
    scope.clock.advance(400);
    // A non-null cached image shows that a picture of the old page was taken for the slide.
    EXPECT_NE(window.contentCacheCanvas1().cachedImage(), nullptr);
    // Going from page 0 to page 2 leaves the old picture at -500, out of view to the left; going
    // back from 2 to 0 leaves it at +500, to the right.
    EXPECT_EQ(window.contentCacheCanvas1().Left(), -500);
    choosePage(window, 0);
    scope.clock.advance(400);
    EXPECT_EQ(window.contentCacheCanvas1().Left(), 500);
}

TEST(preferencesWindowTest, EachSwitchStoresItsValueInItsOwnForm)
{
    // A default QVariant is invalid, which is also what QVariantMap::value returns for a missing
    // key, so here it stands for "key removed".
    const QVariant removed;
    struct Case {
        const char* name;
        fw::CheckBox& (preferencesWindow::*box)() const;
        QString key;
        QVariant whenOn;
        QVariant whenOff;
    };
    const Case cases[] = {
        {"interface enhancements", &preferencesWindow::aquaPinStripes, "kiv.windowBackground.useTexture", true, removed},
        {"unknown wakes", &preferencesWindow::unknownWakes, "sessionTracker.alertMeToUnknownReasons", true, false},
        {"admin warning", &preferencesWindow::ignoreAdminWarning, "ignoreAdminWarning", true, removed},
        {"alternative messages", &preferencesWindow::sonomaIsAPOS, "sessionTracker.collectLogOnWake", true, removed},
        {"experimental features", &preferencesWindow::experimentalFeatures, "enableExperimentalFeatures", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferencesScope scope;
        forgetTrackerPreferences();
        preferencesWindow& window = scope.openWindow();
        // The pointer to a member function picks each case's checkbox accessor on the fresh
        // window.
        fw::CheckBox& box = (window.*c.box)();
        box.click();
        EXPECT_EQ(storedPreferences(scope).value(c.key), c.whenOn);
        box.click();
        EXPECT_EQ(storedPreferences(scope).value(c.key), c.whenOff);
        // A switch whose off state is removed must leave no key at all, not one stored as false; a
        // switch whose off state is false must keep the key.
        EXPECT_EQ(storedPreferences(scope).contains(c.key), c.whenOff.isValid());
    }
}

TEST(preferencesWindowTest, TheEnhancementsSwitchSetsTheBackgroundModeAndSaysSo)
{
    preferencesScope scope;
    forgetTrackerPreferences();
    preferencesWindow& window = scope.openWindow();
    window.aquaPinStripes().click();
    // The first click stores mode 1 under the manager's own key as well as setting the live mode;
    // the second click returns the live mode to 0.
    EXPECT_EQ(NCWindowBackgroundManager::mode, 1);
    EXPECT_EQ(storedPreferences(scope).value("NCWindowBackgroundManager"), 1);
    window.aquaPinStripes().click();
    EXPECT_EQ(NCWindowBackgroundManager::mode, 0);

    // The mode is set to 1 before the window is closed and reopened, so the new window reads it
    // while it opens; the checks then use only the new window.
    preferencesWindow& again = [&]() -> preferencesWindow& {
        NCWindowBackgroundManager::mode = 1;
        window.close();
        return scope.openWindow();
    }();
    EXPECT_TRUE(again.aquaPinStripes().Value());
    EXPECT_TRUE(again.aquaPinStripes().isEnabled());
}

TEST(preferencesWindowTest, TheMenuBarSwitchesShowAndChangeTheModesBits)
{
    struct Case {
        const char* name;
        // Mode bits: 1 shows the menu-bar icon, 2 hides the Dock icon, 4 hides windows.
        qint64 stored;
        fw::CheckBox& (preferencesWindow::*click)() const;
        qint64 after;
        bool dependentsEnabledAfter;
    };
    // Traced: 6 with icon clicked on gives 6|1 = 7; 7 with icon clicked off gives 6, keeping bits
    // 2 and 4; the Dock switch clears 2 from 7 to give 5; the windows switch sets 4 on 1 to give
    // 5.
    const Case cases[] = {
        {"menu bar on over hidden dependents", 6, &preferencesWindow::statusHandlerShowIcon, 7, true},
        {"menu bar off keeps the dependents' bits", 7, &preferencesWindow::statusHandlerShowIcon, 6, false},
        {"dock icon off", 7, &preferencesWindow::statusHandlerHideDockIcon, 5, true},
        {"windows on", 1, &preferencesWindow::statusHandlerHideWindows, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferencesScope scope;
        // The mode is written before the handler is built, so handler.mode() reports it from the
        // start.
        Foundation::NSUserDefaults_standard->setInteger(c.stored, statusBarHandler::kModeKey);
        statusBarHandler handler;
        preferencesWindow& window = scope.openWindow();
        EXPECT_EQ(window.statusHandlerShowIcon().Value(), (c.stored & 1) != 0);
        EXPECT_EQ(window.statusHandlerHideDockIcon().Value(), (c.stored & 2) != 0);
        EXPECT_EQ(window.statusHandlerHideWindows().Value(), (c.stored & 4) != 0);
        // The Dock icon box is enabled only while bit 1, the menu-bar icon, is set.
        EXPECT_EQ(window.statusHandlerHideDockIcon().isEnabled(), (c.stored & 1) != 0);
        EXPECT_EQ(handler.mode(), c.stored) << "opening stores nothing";
        (window.*c.click)().click();
        EXPECT_EQ(handler.mode(), c.after);
        EXPECT_EQ(window.statusHandlerHideWindows().isEnabled(), c.dependentsEnabledAfter);
    }
}

TEST(preferencesWindowTest, TheNotificationGridShowsTheStoredBits)
{
    struct Case {
        const char* name;
        qint64 stored;
        QString ac;       // one character per row, top to bottom: 1 checked
        QString battery;
    };
    // A set bit turns its box off. Traced from the grid: 0x800000 is battery row 1 (0x80 << 16);
    // 16 and 256 are AC rows 4 and 7. Bit 1 matches no row, so it leaves every box checked.
    const Case cases[] = {
        {"nothing stored", 0, "11111111", "11111111"},
        {"battery Bluetooth Ache off", 0x800000, "11111111", "01111111"},
        {"everything off", preferencesWindow::kAllNotificationsOff, "00000000", "00000000"},
        {"a stray bit only", 1, "11111111", "11111111"},
        {"AC Insta Wake and Unkown Wake off", 16 | 256, "11101101", "11111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferencesScope scope;
        Foundation::NSUserDefaults_standard->setInteger(c.stored, preferencesWindow::kNotificationBitsKey);
        preferencesWindow& window = scope.openWindow();
        QString ac;
        QString battery;
        for (int row = 1; row <= 8; ++row) {
            ac += window.ACValueAt(row).Value() ? u'1' : u'0';
            battery += window.batteryValueAt(row).Value() ? u'1' : u'0';
            // Row r of the AC column carries kNotificationMasks[r-1] as its tag, and the battery
            // box of the same row carries that mask shifted 16 bits up.
            EXPECT_EQ(window.ACValueAt(row).intTag, preferencesWindow::kNotificationMasks[std::size_t(row - 1)]);
            EXPECT_EQ(window.batteryValueAt(row).intTag, preferencesWindow::kNotificationMasks[std::size_t(row - 1)] << 16);
        }
        EXPECT_EQ(ac, c.ac);
        EXPECT_EQ(battery, c.battery);
        // Opening keeps the stored integer as it is, including a stray bit no box shows.
        EXPECT_EQ(storedPreferences(scope).value(preferencesWindow::kNotificationBitsKey).toLongLong(), c.stored);
    }
}

TEST(preferencesWindowTest, ClicksInTheNotificationGridStoreTheirBits)
{
    struct Case {
        const char* name;
        qint64 stored;
        bool battery;
        int row;
        bool option;
        qint64 after;
        int checkedAfter;  // of the sixteen boxes
    };
    // Traced: a plain click toggles one mask (0 to 16, 16 to 0, 1 to 17 keeping the stray bit); an
    // Option-click on an AC box sets or clears every box at once, dropping the stray bit (1 gives
    // kAllNotificationsOff, kAllNotificationsOff|1 gives 0); a battery box ignores Option (0 gives
    // 32 << 16).
    const Case cases[] = {
        {"AC Insta Wake off", 0, false, 4, false, 16, 15},
        {"AC Insta Wake on again", 16, false, 4, false, 0, 16},
        {"battery Bluetooth Ache off", 0, true, 1, false, 0x800000, 15},
        {"a plain click keeps a stray bit", 1, false, 4, false, 17, 15},
        {"Option-click turning an AC box off", 1, false, 2, true, preferencesWindow::kAllNotificationsOff, 0},
        {"Option-click turning an AC box on", preferencesWindow::kAllNotificationsOff | 1, false, 2, true, 0, 16},
        {"Option-click on a battery box is a plain click", 0, true, 3, true, 32 << 16, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferencesScope scope;
        Foundation::NSUserDefaults_standard->setInteger(c.stored, preferencesWindow::kNotificationBitsKey);
        preferencesWindow& window = scope.openWindow();
        // Option is set only after opening, so it affects the click and not the open, where it
        // would also show the experimental features box.
        scope.optionKey = c.option;
        // Both branches are cast to CheckboxWithIntTag& so the conditional yields one reference
        // type.
        CheckboxWithIntTag& box = c.battery ? static_cast<CheckboxWithIntTag&>(window.batteryValueAt(c.row))
                                            : static_cast<CheckboxWithIntTag&>(window.ACValueAt(c.row));
        box.click();
        EXPECT_EQ(window.notificationOptions, c.after);
        // The window's own field and the stored integer must agree after the click.
        EXPECT_EQ(Foundation::NSUserDefaults_standard->integerForKey(preferencesWindow::kNotificationBitsKey), c.after);
        int checked = 0;
        for (int row = 1; row <= 8; ++row)
            checked += int(window.ACValueAt(row).Value()) + int(window.batteryValueAt(row).Value());
        EXPECT_EQ(checked, c.checkedAfter);
    }
}

TEST(preferencesWindowTest, EscapeAndTheCloseItemCloseTheWindow)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Close item");
        preferencesScope scope;
        // QPointer becomes null if the window object is destroyed when it closes, so the pointer
        // never dangles during the test.
        QPointer<preferencesWindow> window = &scope.openWindow();
        window->show();
        // An ordinary key is not handled; Escape, character 27, is.
        EXPECT_FALSE(window->KeyDown(QStringLiteral("a")));
        if (escape)
            EXPECT_TRUE(window->KeyDown(QString(QChar(27))));
        else
            EXPECT_TRUE(window->_FileClose_Action());
        // Processing events lets work queued by the close run before isOpen is checked.
        QApplication::processEvents();
        EXPECT_FALSE(preferencesWindow::isOpen);
    }
}

// Pictures of the three pages for a person to look at; every visible control lies
// inside its page's height.
TEST(preferencesWindowScreenshots, TheThreePages)
{
    // NOCTURO_BINARY_DIR is joined to the literal at compile time; mkpath creates the folder if it
    // is missing.
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    preferencesScope scope;
    // Battery row 1 and AC row 4 are stored off, and mode 7 turns all three menu-bar switches on,
    // so each page shows both states.
    Foundation::NSUserDefaults_standard->setInteger(0x800000 | 16, preferencesWindow::kNotificationBitsKey);
    Foundation::NSUserDefaults_standard->setInteger(7, statusBarHandler::kModeKey);
    statusBarHandler handler;
    preferencesWindow& window = scope.openWindow();
    window.show();
    const char* names[] = {"general", "sleepHistory", "notifications"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        choosePage(window, page);
        QApplication::processEvents();
        // Each visible leaf control must lie inside the window's rect after the page switch, so a
        // page taller than its height shows up here.
        for (fw::Control* control : window.controls()) {
            QWidget& widget = control->widget();
            // The panel and its pages only hold; what they hold must show whole.
            if (!widget.isVisibleTo(&window) || &widget == &window.contentCacheCanvas1()
                || dynamic_cast<fw::ContainerControl*>(control))
                continue;
            const QRect inWindow(widget.mapTo(&window, QPoint(0, 0)), widget.size());
            EXPECT_TRUE(window.rect().contains(inWindow)) << widget.objectName().toStdString();
        }
        // QPixmap::save returns false if the file cannot be written, which fails the check.
        EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/preferences-%1.png").arg(QLatin1String(names[page]))));
    }
}
