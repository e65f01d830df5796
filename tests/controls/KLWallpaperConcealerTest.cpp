/*
 * Tests the wallpaper concealer, which decides per window whether to block the desktop's wallpaper
 * tinting. It blocks only when the stored setting is on, the system does not reduce tinting, and
 * the window is main, or when forced for that window. While blocking, it sets the window's
 * background grey, shows a toolbar box with its own grey, and posts a changedStateForWindow
 * message that the fixture's recorder collects. Messages and timed updates arrive only when the
 * manual clock runs. A plain Qt message handler captures log lines, so the tests can count the
 * concealer's complaint about a missing toolbar.
 */
#include "controls/dressing/KLWallpaperConcealer.h"

#include "KLWindowDressingFixture.h"
#include "bridge/Foundation.h"
#include "bridge/messaging/nsNotifications.h"
#include "kit/ui/KIVAppearance.h"

#include <QtMessageHandler>

namespace {

// Gives each test window a concealer and counts the times its updatedHandler runs.
class ConcealedWindow : public DressingTestWindow {
public:
    explicit ConcealedWindow(bool withToolbar = true, const QString& title = QStringLiteral("Dressed"))
        : DressingTestWindow(withToolbar, title), concealer(new KLWallpaperConcealer(this))
    {
        concealer->updatedHandler = [this] { ++updates; };
    }
    KLWallpaperConcealer* concealer;
    int updates = 0;
};

// A global, because the Qt message handler is a plain function and has no other way to reach the
// fixture's list. It is null outside a test, and lines are then dropped.
QStringList* concealerLogLines = nullptr;

void recordConcealerLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (concealerLogLines)
        *concealerLogLines << text;
}

class WallpaperConcealerTest : public WindowDressingFixture {
protected:
    // Starts each test with concealment off. The handler is installed after the list pointer is
    // set, so no line arrives before there is a list to hold it.
    WallpaperConcealerTest()
    {
        KLWallpaperConcealer::setConcealmentActive(false);
        concealerLogLines = &logLines;
        previousHandler = qInstallMessageHandler(recordConcealerLog);
    }
    ~WallpaperConcealerTest() override
    {
        qInstallMessageHandler(previousHandler);
        concealerLogLines = nullptr;
    }

    // Gives an invalid colour when the concealer has set no background.
    static QColor backgroundOf(const QWidget& window)
    {
        return rgbOf(KLWindowDressing::windowBackgroundColor(window));
    }

    QStringList logLines;
    QtMessageHandler previousHandler = nullptr;
};

}

TEST_F(WallpaperConcealerTest, TheDecisionFollowsTheSettingTheSystemTheMainWindowAndTheForce)
{
    struct Case {
        const char* name;
        bool concealment;
        bool reduceTinting;
        bool isMain;
        bool force;
        bool dark;
        bool blocking;
    };
    // Fields: concealment, reduceTinting, isMain, force, dark, blocking. The last row shows that
    // force wins with the setting off, tinting reduced and the window not main.
    const Case cases[] = {
        {"setting off", false, false, true, false, false, false},
        {"system reduces tinting", true, true, true, false, false, false},
        {"not the main window", true, false, false, false, false, false},
        {"main window, light", true, false, true, false, false, true},
        {"main window, dark", true, false, true, false, true, true},
        {"forced, setting off", false, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = makeWindow<ConcealedWindow>();
        auto* other = makeWindow<ConcealedWindow>();
        // The theme is switched before activation and update, so the update picks the dark greys.
        if (c.dark)
            KIV::toggleTheme(*window);
        activate(c.isMain ? window : other);
        KLWallpaperConcealer::setConcealmentActive(c.concealment);
        defaults()->setBool(c.reduceTinting, QStringLiteral("AppleReduceDesktopTinting"));
        window->concealer->setForceForThisWindow(c.force);
        deliver();
        // Delivers and clears what the setup caused, so the single message left comes from the
        // update below.
        recorder.messages.clear();
        window->updates = 0;

        window->concealer->update();
        deliver();

        EXPECT_EQ(window->concealer->isBlockingWallpaperTinting, c.blocking);
        ASSERT_EQ(recorder.messages.size(), 1);
        EXPECT_EQ(recorder.messages[0].blocking, c.blocking);
        EXPECT_EQ(recorder.messages[0].window, window);
        KLToolbarBackgroundBox* box = window->concealer->toolbarBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isHidden(), !c.blocking);
        if (c.blocking) {
            // The greys: 0.96 light and 0.09 dark for the window, 0.985 light and 0.16 dark for
            // the toolbar box.
            EXPECT_EQ(backgroundOf(*window), grey(c.dark ? 0.09 : 0.96));
            EXPECT_EQ(rgbOf(box->fillColor()), grey(c.dark ? 0.16 : 0.985));
            EXPECT_EQ(rgbOf(window->concealer->preferredToolbarNSColor.get()), grey(c.dark ? 0.16 : 0.985));
        } else {
            // When not blocking, the window has no background colour and there is no preferred
            // toolbar colour, but the box still exists, hidden.
            EXPECT_FALSE(backgroundOf(*window).isValid());
            EXPECT_EQ(window->concealer->preferredToolbarNSColor.get(), nullptr);
        }
        EXPECT_EQ(window->updates, 1);
        window->close();
        other->close();
    }
}

TEST_F(WallpaperConcealerTest, TheMainWindowChangesAsTheDesktopActivatesWindows)
{
    auto* first = makeWindow<ConcealedWindow>();
    auto* second = makeWindow<ConcealedWindow>();
    KLWallpaperConcealer::setConcealmentActive(true);

    // activate runs the event loop, so the first window blocks with no explicit deliver.
    activate(first);
    EXPECT_TRUE(first->concealer->isBlockingWallpaperTinting);
    EXPECT_EQ(backgroundOf(*first), grey(0.96));

    recorder.messages.clear();
    activate(second);
    deliver();
    EXPECT_FALSE(first->concealer->isBlockingWallpaperTinting);
    EXPECT_FALSE(backgroundOf(*first).isValid());
    EXPECT_TRUE(first->concealer->toolbarBox()->isHidden());
    EXPECT_TRUE(second->concealer->isBlockingWallpaperTinting);
    EXPECT_FALSE(second->concealer->toolbarBox()->isHidden());
    bool heardFirst = false;
    bool heardSecond = false;
    // Other messages may be recorded as well, so the check only needs each expected one to appear
    // somewhere.
    for (const DressingMessage& message : recorder.messages) {
        heardFirst = heardFirst || (message.window == first && !message.blocking);
        heardSecond = heardSecond || (message.window == second && message.blocking);
    }
    EXPECT_TRUE(heardFirst);
    EXPECT_TRUE(heardSecond);

    // A closed window is no longer served.
    const int updates = first->updates;
    first->close();
    // The didBecomeMain notification is posted straight to the default centre, naming the closed
    // window, and must not update it.
    ns::NotificationObservers::of(Foundation::NSNotificationCenterDefaultCenter())
        .postNotificationName(QString::fromLatin1(KLWindowDressing::kDidBecomeMain), first);
    EXPECT_EQ(first->updates, updates);
}

TEST_F(WallpaperConcealerTest, TheSettingIsStoredAndUpdatesEveryConcealerOnlyWhenItChanges)
{
    auto* first = makeWindow<ConcealedWindow>();
    auto* second = makeWindow<ConcealedWindow>();
    QStringList order;
    first->concealer->updatedHandler = [&] { order << "first"; };
    second->concealer->updatedHandler = [&] { order << "second"; };

    // The fixture has already set the setting to false, so setting it to false again is no change,
    // and no concealer is updated.
    KLWallpaperConcealer::setConcealmentActive(false);
    EXPECT_TRUE(order.isEmpty());

    KLWallpaperConcealer::setConcealmentActive(true);
    // Each concealer is updated in the order its window was made, and the setting is written to
    // user defaults.
    EXPECT_EQ(order, QStringList({"first", "second"}));
    EXPECT_TRUE(defaults()->boolForKey(QString::fromLatin1(KLWallpaperConcealer::kConcealmentDefaultsKey)));
}

TEST_F(WallpaperConcealerTest, ForcingWaitsForTheNextUpdateAndDisableStopsEverything)
{
    auto* window = makeWindow<ConcealedWindow>();
    // Forcing only records the wish: nothing changes until update runs.
    window->concealer->setForceForThisWindow(true);
    EXPECT_FALSE(window->concealer->isBlockingWallpaperTinting);
    window->concealer->update();
    EXPECT_TRUE(window->concealer->isBlockingWallpaperTinting);
    EXPECT_EQ(backgroundOf(*window), grey(0.96));

    auto* disabled = makeWindow<ConcealedWindow>();
    // With disable set, update does nothing: no box, no message, no handler call, even when
    // forced.
    disabled->concealer->disable = true;
    disabled->concealer->setForceForThisWindow(true);
    deliver();
    recorder.messages.clear();
    disabled->concealer->update();
    deliver();
    EXPECT_FALSE(backgroundOf(*disabled).isValid());
    EXPECT_EQ(disabled->concealer->toolbarBox(), nullptr);
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(disabled->updates, 0);
}

TEST_F(WallpaperConcealerTest, AnAssignedToolbarColourHoldsUntilItIsTakenBack)
{
    auto* window = makeWindow<ConcealedWindow>();
    auto* other = makeWindow<ConcealedWindow>();
    KLWallpaperConcealer::setConcealmentActive(true);
    const auto red = ns::Color::fromQColor(Qt::red);

    window->updates = 0;
    // Assigning a colour runs one update at once.
    window->concealer->setToolbarBackgroundNSColor(red.get());
    EXPECT_EQ(window->updates, 1);
    activate(other);
    activate(window);
    activate(other);
    KLToolbarBackgroundBox* box = window->concealer->toolbarBox();
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(rgbOf(window->concealer->toolbarBackgroundNSColor()), QColor(Qt::red));
    // The assigned colour keeps the box shown on a window that is not main, but the window
    // background follows main status.
    EXPECT_FALSE(backgroundOf(*window).isValid());
    activate(window);
    EXPECT_EQ(backgroundOf(*window), grey(0.96));

    window->updates = 0;
    window->concealer->setToolbarBackgroundNSColor(nullptr);
    // Taking the colour back runs updatedHandler twice.
    EXPECT_EQ(window->updates, 2);
    // update shows the box again at once, with its grey, since the window is main.
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(rgbOf(box->fillColor()), grey(0.985));
}

TEST_F(WallpaperConcealerTest, AWindowWithoutAToolbarLogsAtEveryUpdateUnlessItsTitleBarIsTransparent)
{
    auto* plain = makeWindow<ConcealedWindow>(false, QStringLiteral("About \"Nocturo\""));
    plain->concealer->setForceForThisWindow(true);
    plain->concealer->update();
    plain->concealer->update();
    // The window's title is quoted in the line as it stands, inner quotes included, and one line
    // is logged per update.
    const QString line = QStringLiteral("KLWallpaperConcealer.toolbarBackground Unable to find the NSVisualEffectView "
                                        "used by the Toolbar on window \"About \"Nocturo\"\".");
    EXPECT_EQ(logLines.count(line), 2);
    EXPECT_EQ(backgroundOf(*plain), grey(0.96));

    logLines.clear();
    auto* transparent = makeWindow<ConcealedWindow>(false);
    // A transparent title bar keeps the line out of the log, but the window background is still
    // set.
    transparent->setProperty(KLWindowDressing::kTitlebarAppearsTransparentProperty, true);
    transparent->concealer->setForceForThisWindow(true);
    transparent->concealer->update();
    EXPECT_TRUE(logLines.filter(QStringLiteral("Unable to find")).isEmpty());
    EXPECT_EQ(backgroundOf(*transparent), grey(0.96));
}

TEST_F(WallpaperConcealerTest, AppearanceChangesAndTheDeferredUpdateRunLater)
{
    auto* window = makeWindow<ConcealedWindow>();
    // The deferred update waits one millisecond of the manual clock.
    window->concealer->updateInABit();
    EXPECT_EQ(window->updates, 0);
    clock.advance(1);
    EXPECT_EQ(window->updates, 1);

    // An appearance change updates the window once the notification centre delivers.
    klNotificationCenter::send(QStringLiteral("app.appearanceChanged"));
    deliver();
    EXPECT_EQ(window->updates, 2);

    // Bound to the control: a window gone before the millisecond is up is left alone.
    window->concealer->updateInABit();
    delete window;
    clock.advance(1);
}

TEST_F(WallpaperConcealerTest, BeforeMacOS11NothingIsColouredOrScheduled)
{
    auto* window = makeWindow<ConcealedWindow>();
    // The flag is cleared after the window is made, so this also covers a concealer built while
    // the flag was still on.
    ns::systemVersionFlags().atLeastBigSur = false;
    window->concealer->setForceForThisWindow(true);
    window->concealer->update();
    window->concealer->updateInABit();
    // Five milliseconds is past the one that updateInABit waits, so a scheduled update would have
    // run by now.
    clock.advance(5);
    EXPECT_EQ(window->updates, 0);
    EXPECT_FALSE(backgroundOf(*window).isValid());
    EXPECT_EQ(window->concealer->toolbarBox(), nullptr);
}
