// The welcome window: paging with and without the slide, what each page loads, Close and
// its confirmation, the legend's colours in both appearances, the icon zoom starting and
// stopping with the first page, the window's locks, and pictures of pages 0, 1 and 6.
#include "about/splashScreen.h"

#include "bridge/nsSystem.h"
#include "controls/animation/KLAnimator.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "fw/Scheduler.h"
#include "fw/ui/ScriptedDialogs.h"
#include "history/calendar/calendarSystemColors.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/MainMenuBar.h"
#include "support/StandardDefaultsScope.h"
#include "support/TempHome.h"
#include "support/OpenWindows.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QList>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// What every welcome window test sets up: a temporary home, defaults of its own, the
// staged resources (the named images), scripted dialogs, a manual clock, the light
// appearance and no animations unless the test turns them on.
class WelcomeWindow : public testing::Test {
protected:
    WelcomeWindow()
    {
        // Points the bundle at the staged resources so the screenshot wells and the icon find
        // their named images; the destructor sets it back to an empty root.
        ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
        // The fixture starts every test in the light appearance; tests that need dark switch
        // through useAppearance before opening a window.
        useAppearance(false);
        KIV::DesktopSettings::instance().setAnimationsEnabled(false);
        // A static value persists from one test to the next, so it is reset here before any window
        // is created.
        NCWindowBackgroundManager::mode = 0;
        // Flushing last, after the switches are set, drops any animations whose layers went with
        // an earlier window, so the animator counts in the icon-zoom test start from nothing this
        // test made.
        flushAnimations();
    }
    // Undoes the constructor: open windows are deleted first so that the flush can drop their
    // layers' animations, then the animation override is cleared with std::nullopt instead of
    // being set to a value, and the bundle root is emptied.
    ~WelcomeWindow() override
    {
        testsupport::deleteOpenWindows();
        flushAnimations();
        KIV::DesktopSettings::instance().setAnimationsEnabled(std::nullopt);
        useAppearance(false);
        ns::Bundle::setMainBundleRoot(QString());
    }

    // Sets the preferred scheme and then calls followDesktopAppearance(false), so each test
    // chooses light or dark through this one helper instead of inheriting a choice.
    static void useAppearance(bool dark)
    {
        using Scheme = KIV::DesktopSettings::ColorScheme;
        KIV::DesktopSettings::instance().setColorScheme(dark ? Scheme::PrefersDark : Scheme::PrefersLight);
        KIV::followDesktopAppearance(false);
    }

    // The animator drops the animations of layers that have gone as their delays end.
    void flushAnimations() { clock.advance(2100); }

    // Affects windows opened afterwards and also a window already open; the icon-zoom test turns
    // it off while a zoom runs to check that the zoom still stops.
    static void animations(bool on) { KIV::DesktopSettings::instance().setAnimationsEnabled(on); }

    // One pass of processEvents after show lets the window's showing work run, including the first
    // page's icon zoom, before the caller inspects it.
    splashScreen* openWindow()
    {
        auto* window = fw::Window::create<splashScreen>();
        window->show();
        QApplication::processEvents();
        return window;
    }

    // Every animator of the zoom layers, waiting or running.
    static int zoomAnimations() { return KLAnimator::waitingCount() + KLAnimator::runningCount(); }

    testsupport::TempHome home;
    testsupport::StandardDefaultsScope userDefaults;
    // Every timed step here is driven by hand: 400 ticks after a page change and 2100 ticks to
    // flush the zoom animations.
    fw::ManualClock clock;
    fw::ScriptedDialogs dialogs;
};

// The walk runs twice, once without the slide and once with it, each time on a fresh window that
// is closed at the end so the rounds share no state.
TEST_F(WelcomeWindow, NextAndPrevWalkThePagesAndLoadEachScreenshotOnArrival)
{
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "with the slide" : "without the slide");
        animations(animated);
        splashScreen* window = openWindow();
        splashScreenPagePanel& panel = window->PagePanel1();
        EXPECT_EQ(panel.Value(), 0);
        EXPECT_FALSE(window->prevButton().isEnabled());
        EXPECT_TRUE(window->nextButton().isEnabled());
        // A window opened this way asks before skipping unless the opener clears askToSkip, as the
        // Close test does.
        EXPECT_TRUE(window->askToSkip);
        EXPECT_EQ(window->introTitle().text(), splashScreen::kCaptionTitle());
        EXPECT_EQ(window->introTitle().text(), "Welcome to Nocturo");
        // The Help menu's "show welcome" item carries the same caption as the window's title.
        EXPECT_EQ(MainMenuBar::instance().Child(QStringLiteral("ViewShowWelcomescreen"))->Text(),
                  splashScreen::kCaptionTitle());

        for (int page = 1; page < splashScreen::kPageCount; ++page) {
            SCOPED_TRACE(page);
            window->nextButton().click();
            // After 400 ticks the page change has finished, so the panel stands back at Left 0 in
            // both rounds.
            clock.advance(400);
            EXPECT_EQ(panel.Value(), page);
            EXPECT_TRUE(window->prevButton().isEnabled());
            // Next is enabled on every page except the last, where it stays disabled but keeps its
            // caption.
            EXPECT_EQ(window->nextButton().isEnabled(), page < splashScreen::kPageCount - 1);
            EXPECT_EQ(panel.Left(), 0);
            if (animated) {
                // With the slide, the cache canvas holds an image and stands one panel width to
                // the left when moving forward.
                EXPECT_NE(window->contentCacheCanvas1().cachedImage(), nullptr);
                EXPECT_EQ(window->contentCacheCanvas1().Left(), -panel.Width());
            } else {
                // Without the slide, nothing is cached and the canvas stays at its resting
                // position.
                EXPECT_EQ(window->contentCacheCanvas1().cachedImage(), nullptr);
                EXPECT_EQ(window->contentCacheCanvas1().Left(), -124);
            }
        }
        // The last page keeps Next's caption; every screenshot has come in on its way.
        EXPECT_EQ(window->nextButton().text(), QStringLiteral("Next \u2192"));
        // Walking forward loads all five screenshot wells; a well left empty is reported by its
        // objectName.
        for (fw::ImageWell* well : {&window->calendarScreenShot(), &window->sideBarscreenshot(),
                                    &window->sleepCheckScreenShot(), &window->settingsScreenshot(),
                                    &window->overviewScreenshot()})
            EXPECT_FALSE(well->image().isNull()) << well->objectName().toStdString();

        // An arrival sets the image again, whatever the well held.
        window->calendarScreenShot().setImage(QImage());
        // The walk back starts one page before the last (kPageCount − 2) and ends on page 0.
        for (int page = splashScreen::kPageCount - 2; page >= 0; --page) {
            SCOPED_TRACE(page);
            window->prevButton().click();
            clock.advance(400);
            EXPECT_EQ(panel.Value(), page);
            EXPECT_EQ(panel.Left(), 0);
            // Moving backward, the canvas stands one panel width to the right instead of the left.
            if (animated)
                EXPECT_EQ(window->contentCacheCanvas1().Left(), panel.Width());
        }
        // The calendar well, emptied before the walk back, holds an image again because arriving
        // on its page sets the image once more.
        EXPECT_FALSE(window->calendarScreenShot().image().isNull());
        EXPECT_FALSE(window->prevButton().isEnabled());
        EXPECT_TRUE(window->nextButton().isEnabled());
        window->close();
    }
}

// Only two cases expect a dialog: the opener wants the question and the page is not the last.
// Cancel keeps the window on its page, while Action closes it.
TEST_F(WelcomeWindow, CloseAsksBeforeSkippingOnlyWhenTheOpenerWantsItAndNotOnTheLastPage)
{
    struct Case {
        const char* name;
        bool askToSkip;
        int page;
        bool answered;  // a dialog came, answered with the button below
        fw::DialogButton button;
        bool closes;
    };
    const Case cases[] = {
        {"first run, first page, don't skip", true, 0, true, fw::DialogButton::Cancel, false},
        {"first run, a middle page, skip", true, 3, true, fw::DialogButton::Action, true},
        {"first run, last page", true, 6, false, fw::DialogButton::Action, true},
        {"from the menu, first page", false, 0, false, fw::DialogButton::Action, true},
        {"from the menu, a middle page", false, 4, false, fw::DialogButton::Action, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A QPointer is used because the window may be deleted when it closes; the raw pointer
        // kept in opened is only compared against the dialog's parent.
        QPointer<splashScreen> window = openWindow();
        const splashScreen* const opened = window.data();
        // askToSkip is set after opening and before the Close click, so each case chooses its own
        // behaviour on the same kind of window.
        window->askToSkip = c.askToSkip;
        // The page clicks are not followed by clock advances; the panel's Value already reflects
        // the page, as the check on the surviving window shows.
        for (int page = 0; page < c.page; ++page)
            window->nextButton().click();
        const std::size_t before = dialogs.requests().size();
        // The answer is queued before the click that raises the dialog; cases with no dialog queue
        // nothing, so no answer is left over for a later case.
        if (c.answered)
            dialogs.press(c.button);
        window->skipButton().click();
        QApplication::processEvents();
        // The count is compared with the value before the click, so the checks on dialogs.last()
        // below never read a dialog left from an earlier case.
        ASSERT_EQ(dialogs.requests().size(), before + (c.answered ? 1 : 0));
        if (c.answered) {
            const fw::DialogRequest& asked = dialogs.last();
            EXPECT_EQ(asked.message, "Are you sure you wish to skip the welcome window?");
            EXPECT_EQ(asked.explanation, "You can return to it at any time, by selecting \"Show Welcome Screen\" "
                                         "from the \"Help\" menu.");
            EXPECT_EQ(asked.cancelCaption, "Don't Skip");
            EXPECT_EQ(asked.actionCaption, "Skip Welcome");
            EXPECT_EQ(asked.within, opened);
        }
        // A window counts as closed whether it was deleted or only no longer open.
        EXPECT_EQ(window.isNull() || !window->isOpen(), c.closes);
        if (window && !c.closes) {
            EXPECT_EQ(window->PagePanel1().Value(), c.page);
            window->close();
        }
    }
}

TEST_F(WelcomeWindow, TheLegendShowsTheCalendarsColoursInEitherAppearance)
{
    // The texts and the fill colour names are parallel to legend indices 0 to 2.
    const char* const texts[] = {"Display Off", "Insomnia", "Potential Problem"};
    const char* const fills[] = {"secondaryLabelColor", "systemOrangeColor", "systemRedColor"};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        useAppearance(dark);
        splashScreen* window = openWindow();
        for (int index = 0; index < 3; ++index) {
            SCOPED_TRACE(index);
            const splashScreen::lengendSymbol& symbol = window->lengendSymbolAt(index);
            EXPECT_EQ(window->legendLabelAt(index).text(), texts[index]);
            // Each symbol sits 4 points below the top of its label.
            EXPECT_EQ(symbol.Top(), window->legendLabelAt(index).Top() + 4);
            EXPECT_EQ(symbol.size(), QSize(10, 10));
            // The fill comes from the calendar's named system colour for the current appearance,
            // so the legend matches the calendar in light and in dark.
            EXPECT_EQ(symbol.fillColor(), calendarSystemColors::named(QLatin1String(fills[index]), dark));
            EXPECT_EQ(symbol.borderWidth, 1.0);
            EXPECT_EQ(symbol.cornerRadius, 4.0);
            // The border is a faint line of the appearance's own text colour.
            EXPECT_EQ(symbol.borderColor().value() > 128, dark);
        }
        window->close();
    }
}

TEST_F(WelcomeWindow, TheIconZoomRunsOnlyWhileTheFirstPageShowsWithAnimations)
{
    animations(true);
    splashScreen* window = openWindow();
    // Right after opening, one zoom animator runs and two wait; once 2100 ticks have passed, all
    // three are running.
    EXPECT_TRUE(window->isAnimatingTheIcon());
    EXPECT_EQ(KLAnimator::runningCount(), 1);
    EXPECT_EQ(KLAnimator::waitingCount(), 2);
    clock.advance(2100);
    EXPECT_EQ(KLAnimator::runningCount(), 3);
    EXPECT_FALSE(window->introAppIcon().image().isNull());

    // Leaving the first page stops every zoom animator, waiting or running, and the pages after it
    // start none.
    window->nextButton().click();
    EXPECT_FALSE(window->isAnimatingTheIcon());
    EXPECT_EQ(zoomAnimations(), 0);
    window->nextButton().click();
    EXPECT_EQ(zoomAnimations(), 0);
    window->prevButton().click();
    EXPECT_EQ(zoomAnimations(), 0);

    // Back on the first page the zoom starts again from the beginning.
    window->prevButton().click();
    // The restart shows the same one-running, two-waiting split as the first opening.
    EXPECT_TRUE(window->isAnimatingTheIcon());
    EXPECT_EQ(KLAnimator::runningCount(), 1);
    EXPECT_EQ(KLAnimator::waitingCount(), 2);

    // Animations turned off meanwhile: a running zoom still stops, none starts again.
    animations(false);
    // Even with animations now off, leaving the first page stops the zoom that is running, and
    // returning starts none.
    window->nextButton().click();
    EXPECT_FALSE(window->isAnimatingTheIcon());
    window->prevButton().click();
    EXPECT_FALSE(window->isAnimatingTheIcon());
    EXPECT_EQ(zoomAnimations(), 0);
    window->close();

    // A window opened without animations shows the still icon and starts nothing.
    splashScreen* still = openWindow();
    EXPECT_FALSE(still->isAnimatingTheIcon());
    EXPECT_EQ(zoomAnimations(), 0);
    EXPECT_FALSE(still->introAppIcon().image().isNull());
    // In the light appearance the fixture sets, the still icon has no graphics effect at all.
    EXPECT_EQ(still->introAppIcon().graphicsEffect(), nullptr);
    still->close();
}

TEST_F(WelcomeWindow, TheFirstPagesPictureFollowsTheAppearanceAndGlowsWhenDark)
{
    animations(true);
    // The pictures are indexed by the dark flag: 0 is light and 1 is dark.
    QImage pictures[2];
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        useAppearance(dark);
        splashScreen* window = openWindow();
        pictures[dark] = window->introAppIcon().image();
        EXPECT_FALSE(pictures[dark].isNull());
        // qobject_cast yields null both when there is no effect and when the effect is not a drop
        // shadow, so the check covers both.
        auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(window->introAppIcon().graphicsEffect());
        EXPECT_EQ(glow != nullptr, dark);
        if (glow) {
            EXPECT_EQ(glow->blurRadius(), 30);
            EXPECT_EQ(glow->offset(), QPointF(0, 0));
        }
        window->close();
        clock.advance(1);
    }
    // The two appearances load different icon pictures, not one picture with a glow added.
    EXPECT_NE(pictures[0], pictures[1]);
}

TEST_F(WelcomeWindow, ALargerWindowStretchesTheTextsAndKeepsThePicturesInPlace)
{
    splashScreen* window = openWindow();
    // Resizing below the minimum leaves the window at 580 × 480.
    window->resize(400, 300);
    EXPECT_EQ(window->size(), QSize(580, 480));
    window->resize(780, 580);
    QApplication::processEvents();
    // The page panel takes the window's full width, and the title widens with it, while the icon
    // keeps the Left position the test expects.
    EXPECT_EQ(window->PagePanel1().Width(), 780);
    EXPECT_EQ(window->PagePanel1().Height(), 441);
    EXPECT_EQ(window->introTitle().Width(), 700);
    EXPECT_EQ(window->introAppIcon().Left(), 226);
    EXPECT_EQ(QPoint(window->nextButton().Left(), window->nextButton().Top()), QPoint(680, 540));
    EXPECT_EQ(QPoint(window->prevButton().Left(), window->prevButton().Top()), QPoint(588, 540));
    EXPECT_EQ(QPoint(window->skipButton().Left(), window->skipButton().Top()), QPoint(20, 440));
}

TEST_F(WelcomeWindow, Screenshots)
{
    // The images go to a screenshots folder under the binary directory, which is created if it is
    // missing.
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    animations(true);
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        splashScreen* window = openWindow();
        // The zoom midway: layer 0 well under way, layer 1 just in.
        clock.advance(1500);
        QApplication::processEvents();
        // Saves the current window as welcome-page<N>-<light|dark>.png and fails the test if the
        // save fails.
        const auto save = [&](int page) {
            EXPECT_TRUE(window->grab().save(
                folder + QStringLiteral("/welcome-page%1-%2.png").arg(page).arg(dark ? "dark" : "light")));
        };
        save(0);
        window->nextButton().click();
        clock.advance(400);
        QApplication::processEvents();
        save(1);
        // Pages 2 to the last are clicked through with no clock advance in between; the single
        // 400-tick advance afterwards settles the last page, which is saved as page 6.
        for (int page = 2; page < splashScreen::kPageCount; ++page)
            window->nextButton().click();
        clock.advance(400);
        QApplication::processEvents();
        save(6);
        window->close();
        clock.advance(1);
    }
}

}
