/*
 * Tests the window background manager, where a static mode is stored in user defaults and
 * announced to managed windows and decides whether the key window gets a grey background and a
 * filled toolbar box. The fixture sets mode 0 and delivers pending notifications before each test,
 * so every case starts uncoloured. Each ManagedWindow installs a CountingBackgroundManager that
 * counts updateWindowBackground calls before forwarding them, so the tests can check which
 * notifications reach a manager. Colours are compared as RGB greys, and the stripe test paints the
 * background into an image and reads one column of pixels.
 */
#include "controls/dressing/NCWindowBackgroundManager.h"

#include "KLWindowDressingFixture.h"
#include "bridge/AppKitFunctions.h"
#include "bridge/Foundation.h"
#include "bridge/messaging/nsNotifications.h"
#include "kit/ui/KIVAppearance.h"

#include <QImage>
#include <QPainter>

namespace {

// Adds only a count of background updates, which shows which notifications reach the manager.
class CountingBackgroundManager : public NCWindowBackgroundManager {
public:
    using NCWindowBackgroundManager::NCWindowBackgroundManager;
    void updateWindowBackground() override
    {
        ++updates;
        // Forwards to the base, so counting does not change the colours the tests read.
        NCWindowBackgroundManager::updateWindowBackground();
    }
    int updates = 0;
};

class ManagedWindow : public DressingTestWindow {
public:
    explicit ManagedWindow(bool withToolbar = true) : DressingTestWindow(withToolbar)
    {
        // Keeping the typed pointer beside manager gives the tests the count without casting
        // manager back.
        counting = new CountingBackgroundManager(this);
        manager = counting;
    }
    CountingBackgroundManager* counting;
};

class WindowBackgroundManagerTest : public WindowDressingFixture {
protected:
    WindowBackgroundManagerTest()
    {
        // The mode is static, so without this reset a colouring left by an earlier test would
        // carry over.
        NCWindowBackgroundManager::setMode(0);
        deliver();
    }

    // An invalid QColor here means the window has no background colour of its own.
    static QColor backgroundOf(const QWidget& window) { return rgbOf(KLWindowDressing::windowBackgroundColor(window)); }
    static QColor toolbarOf(const ManagedWindow& window) { return rgbOf(window.manager->toolbarColor()); }
};

}

TEST_F(WindowBackgroundManagerTest, SetModeColoursOnlyTheKeyWindowAndClearsAgain)
{
    // Three windows with the middle one key show that mode 1 colours the key window alone.
    ManagedWindow* managed[] = {makeWindow<ManagedWindow>(), makeWindow<ManagedWindow>(), makeWindow<ManagedWindow>()};
    activate(managed[1]);

    NCWindowBackgroundManager::setMode(1);
    // setMode writes the defaults key at once, but the windows change only after deliver() hands
    // out the announcement.
    EXPECT_EQ(defaults()->integerForKey(QStringLiteral("NCWindowBackgroundManager")), 1);
    deliver();
    for (ManagedWindow* window : managed) {
        SCOPED_TRACE(window == managed[1] ? "key window" : "other window");
        // Every window, key or not, hears the change exactly once.
        EXPECT_EQ(window->counting->updates, 1);
        const bool key = window == managed[1];
        EXPECT_EQ(backgroundOf(*window), key ? grey(0.96) : QColor());
        EXPECT_EQ(toolbarOf(*window), key ? grey(0.985) : QColor());
    }

    // The same mode again is stored and announced again.
    NCWindowBackgroundManager::setMode(1);
    deliver();
    // A non-key window's count going from 1 to 2 shows that repeating the same mode still reaches
    // every manager.
    EXPECT_EQ(managed[0]->counting->updates, 2);

    NCWindowBackgroundManager::setMode(0);
    deliver();
    EXPECT_FALSE(backgroundOf(*managed[1]).isValid());
    // Clearing drops the toolbar colour object altogether, not just its value.
    EXPECT_EQ(managed[1]->manager->toolbarColor(), nullptr);
    // The box stays in place, without a fill.
    ASSERT_NE(managed[1]->manager->toolbarBox(), nullptr);
    EXPECT_FALSE(managed[1]->manager->toolbarBox()->isHidden());
}

TEST_F(WindowBackgroundManagerTest, KeyChangesAndAppearanceChangesRecolourButMainChangesAlone)
{
    NCWindowBackgroundManager::setMode(1);
    auto* first = makeWindow<ManagedWindow>();
    auto* second = makeWindow<ManagedWindow>();
    activate(first);
    // A window made after the mode is set is coloured when it becomes key.
    EXPECT_EQ(backgroundOf(*first), grey(0.96));

    // Toggling the theme recolours without any key change: the background goes from 0.96 to 0.09
    // and the toolbar from 0.985 to 0.16.
    KIV::toggleTheme(*first);
    EXPECT_EQ(backgroundOf(*first), grey(0.09));
    EXPECT_EQ(toolbarOf(*first), grey(0.16));

    // Key moves to second, so first loses both colours and second takes the light grey.
    activate(second);
    EXPECT_FALSE(backgroundOf(*first).isValid());
    EXPECT_EQ(first->manager->toolbarColor(), nullptr);
    EXPECT_EQ(backgroundOf(*second), grey(0.96));

    // Baseline count: the main-window notifications must leave it unchanged, while a resign-key
    // adds exactly one.
    const int updates = second->counting->updates;
    auto& center = ns::NotificationObservers::of(Foundation::NSNotificationCenterDefaultCenter());
    center.postNotificationName(QString::fromLatin1(KLWindowDressing::kDidBecomeMain), second);
    center.postNotificationName(QString::fromLatin1(KLWindowDressing::kDidResignMain), second);
    EXPECT_EQ(second->counting->updates, updates);
    center.postNotificationName(QString::fromLatin1(KLWindowDressing::kDidResignKey), second);
    EXPECT_EQ(second->counting->updates, updates + 1);

    // After its Close the manager hears nothing more.
    second->close();
    // Any updates during the close itself count toward the new baseline, so only notifications
    // after it must be ignored.
    const int closedUpdates = second->counting->updates;
    center.postNotificationName(QString::fromLatin1(KLWindowDressing::kDidBecomeKey), second);
    EXPECT_EQ(second->counting->updates, closedUpdates);
}

TEST_F(WindowBackgroundManagerTest, AnUnknownModeKeepsTheColoursAndAnOldSystemColoursOnceAtOpening)
{
    NCWindowBackgroundManager::setMode(1);
    auto* window = makeWindow<ManagedWindow>();
    activate(window);
    // Writes mode 2 to the defaults and to the static field directly, bypassing setMode, so
    // nothing is announced.
    defaults()->setInteger(2, QStringLiteral("NCWindowBackgroundManager"));
    NCWindowBackgroundManager::mode = 2;
    auto* other = makeWindow<ManagedWindow>();
    activate(other);
    // Under the unknown mode 2 the earlier key window keeps its grey even though key moved away
    // from it.
    EXPECT_EQ(backgroundOf(*window), grey(0.96));

    NCWindowBackgroundManager::setMode(1);
    // Windows made from here on behave as on the older system.
    ns::systemVersionFlags().atLeastBigSur = false;
    // Before macOS 11 key changes are not observed: a window not key at its opening stays
    // uncoloured when it becomes key.
    auto* old = makeWindow<ManagedWindow>();
    // Such a window is still updated once at opening, although it is not key.
    EXPECT_EQ(old->counting->updates, 1);
    activate(old);
    EXPECT_EQ(old->counting->updates, 1);
    EXPECT_FALSE(backgroundOf(*old).isValid());
    // No toolbar box is ever made for it.
    EXPECT_EQ(old->manager->toolbarBox(), nullptr);
}

TEST_F(WindowBackgroundManagerTest, StripesAreTwoPointsThickEveryFourPoints)
{
    // Each case gives the painted height, the appearance, the rows where stripes begin and the
    // expected red level of a striped row.
    struct Case {
        int height;
        bool dark;
        QList<int> stripes;
        int level;  // white at 85/255 or 5/255 over black
    };
    const Case cases[] = {
        {10, false, {0, 4, 8}, 85},
        {12, false, {0, 4, 8, 12}, 85},
        {12, true, {0, 4, 8, 12}, 5},
    };
    auto* window = makeWindow<ManagedWindow>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << (c.dark ? " dark" : " light"));
        window->setProperty(AppKit::kAppearanceNameProperty,
                            c.dark ? QStringLiteral("NSAppearanceNameDarkAqua") : QStringLiteral("NSAppearanceNameAqua"));
        // The four extra rows show where drawing stops: at height 12 a stripe beginning on row 12
        // still covers rows 12 and 13, while rows 14 and 15 stay black.
        QImage image(40, c.height + 4, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            // The painter lives in its own scope so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&image);
            fw::Graphics g(painter, 40, c.height);
            window->manager->drawWindowBackground(*window, g);
        }
        for (int y = 0; y < image.height(); ++y) {
            // A row is striped when a stripe begins on it or on the row above, so each stripe is
            // two rows thick; the stripe at 4 covers rows 4 and 5.
            const bool striped = c.stripes.contains(y) || c.stripes.contains(y - 1);
            // A tolerance of 2 allows for rounding in the blended white.
            EXPECT_NEAR(qRed(image.pixel(20, y)), striped ? c.level : 0, 2) << "row " << y;
        }
    }
}

TEST_F(WindowBackgroundManagerTest, ScreenshotsOfTheStripedLookInBothAppearances)
{
    NCWindowBackgroundManager::setMode(1);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto* window = makeWindow<ManagedWindow>();
        if (dark)
            KIV::toggleTheme(*window);
        activate(window);
        const QImage shot = window->grab().toImage();
        EXPECT_TRUE(shot.save(screenshotPath(dark ? QStringLiteral("NCWindowBackgroundManager-dark.png")
                                                  : QStringLiteral("NCWindowBackgroundManager-light.png"))));
        // Below the toolbar: the grey with a stripe on rows 40-41, bare grey on rows 42-43.
        const QColor base = grey(dark ? 0.09 : 0.96);
        EXPECT_NEAR(qRed(shot.pixel(160, 42)), base.red(), 2);
        // The stripe row is lighter than the bare row beside it in both appearances.
        EXPECT_GT(qRed(shot.pixel(160, 40)), qRed(shot.pixel(160, 42)));
        // The toolbar area takes the toolbar grey.
        EXPECT_NEAR(qRed(shot.pixel(300, 20)), grey(dark ? 0.16 : 0.985).red(), 2);
        window->close();
    }
}
