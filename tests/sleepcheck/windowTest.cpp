// The sleep check window: its controls and how they reach the window, its keys, its help
// page, the setting row's own behaviour, and screenshots of a full list.
#include "sleepCheckTestSupport.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/nsSystem.h"
#include "controls/integration/NSScrollView.h"
#include "controls/lists/KIVFlexView.h"
#include "fw/ui/PushButton.h"
#include "history/rows/infoPanelInfoListItem.h"
#include "kit/ui/KIVAppearance.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QTest>
#include <QUrl>

namespace {

using sleepchecktest::assertion;
using sleepchecktest::SleepCheckTest;

// A window that records the fixes asked of it instead of running them.
class fixRecordingWindow : public sleepCheckWindow13 {
public:
    // Records "setting value | description" for each press instead of running pmset.
    void fixSetting(const QString& setting, const QString& value, const QString& description) override
    {
        fixes << setting + u' ' + value + QStringLiteral(" | ") + description;
    }
    QStringList fixes;
};

// Where the help pages were sent.
class helpPages : public QObject {
    Q_OBJECT
public slots:
    // Records each page as a path relative to the staged help's English resources, so the test
    // compares a short path.
    void open(const QUrl& url) { pages << QDir(QStringLiteral(NOCTURO_STAGE_DIR "/share/nocturo/Nocturo Help.help/Contents/Resources/en.lproj")).relativeFilePath(url.toLocalFile()); }

public:
    QStringList pages;
};

using SleepCheckWindow = SleepCheckTest;

TEST_F(SleepCheckWindow, EachFixButtonReachesItsOwnMethod)
{
    // The recording subclass is created in place of the plain window, so each Fix press lands in
    // fixes.
    auto* window = fw::Window::create<fixRecordingWindow>();
    const struct {
        // A pointer to the row accessor, so one loop can exercise all three rows.
        sleepCheckSettingPreventingSleep& (sleepCheckWindow13::*row)() const;
        const char* fix;
    } cases[] = {
        {&sleepCheckWindow13::networkPreference, "networkoversleep 0 | network"},
        {&sleepCheckWindow13::displayTimer, "displaysleep 10 | display"},
        {&sleepCheckWindow13::systemSleepTimer, "sleep 1 | system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fix);
        window->fixes.clear();
        sleepCheckSettingPreventingSleep& row = (window->*c.row)();
        // The row's message becomes the word after '|', e.g. "display". The recorded fix must
        // carry it back as the description, so the description comes from the row's own text.
        row.message().setText(QString::fromLatin1(c.fix).section(u'|', 1).trimmed());
        // The button must be enabled before a click reaches the row's handler.
        row.setIsFixable(true);
        row.fixButton().click();
        EXPECT_EQ(window->fixes, QStringList{c.fix});
    }
}

TEST_F(SleepCheckWindow, ControlsKnowTheirWindowWithoutKeepingIt)
{
    auto* window = openWindow();
    EXPECT_EQ(window->groupTitle(0)->text(), "Settings Preventing Idle Sleep");
    EXPECT_EQ(window->groupTitle(1)->text(), "Applications Preventing Idle sleep");
    // A null title for index 2 shows the window has exactly two groups.
    EXPECT_EQ(window->groupTitle(2), nullptr);
    EXPECT_TRUE(window->groupTitle(0)->font().bold());
    EXPECT_EQ(window->Timer1().Period(), 1000);
    EXPECT_EQ(window->Timer1().RunMode(), fw::Timer::RunModes::Multiple);
    EXPECT_TRUE(sleepCheckWindow13::windowIsOpen());

    // A wrapper built apart from any window, to show that it points at the window without owning
    // it. After the delete, Window() returns null rather than a dangling pointer.
    sleepCheckWindow13Controls::_wrapper_Timer1 timer;
    EXPECT_EQ(timer.Window(), nullptr);
    timer._SetWindow(window);
    EXPECT_EQ(timer.Window(), window);
    delete window;
    EXPECT_EQ(timer.Window(), nullptr);
}

TEST_F(SleepCheckWindow, OnlyTheMiddleRowTakesTheSecondColour)
{
    auto* window = openWindow();
    const QPalette& palette = window->palette();
    // Only the middle row of three takes AlternateBase, so the rows alternate.
    EXPECT_EQ(window->networkPreference().backgroundBox->fillColor, palette.color(QPalette::Base));
    EXPECT_EQ(window->displayTimer().backgroundBox->fillColor, palette.color(QPalette::AlternateBase));
    EXPECT_EQ(window->systemSleepTimer().backgroundBox->fillColor, palette.color(QPalette::Base));
}

TEST_F(SleepCheckWindow, TheSettingRowOnItsOwn)
{
    // The holder owns the row and deletes it when the test ends.
    QWidget holder;
    auto* row = new sleepCheckSettingPreventingSleep(&holder);
    EXPECT_TRUE(row->icon().image().isNull()) << "no verdict before the first";
    EXPECT_FALSE(row->fixButton().isEnabled());
    EXPECT_EQ(row->fixButton().text(), "Fix");

    // Fix without a handler does nothing; with one, every press is heard.
    row->setIsFixable(true);
    // No handler is set yet, so this press must do nothing; presses counts only the two that
    // follow.
    row->fixButton().click();
    int presses = 0;
    row->fixThis = [&] { ++presses; };
    row->fixButton().click();
    row->fixButton().click();
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(row->isFixable());
    // isFixable follows the button's enabled state, however that state was set.
    row->fixButton().setEnabled(false);
    EXPECT_FALSE(row->isFixable());

    // Valid and invalid verdicts must draw different images, which the cache keys tell apart.
    row->setIsValid(true);
    const qint64 check = row->icon().image().cacheKey();
    row->setIsValid(false);
    EXPECT_NE(row->icon().image().cacheKey(), check);

    // The box covers the row at any width and the button keeps to the right edge.
    row->Open();
    row->setWidth(700);
    EXPECT_EQ(row->backgroundBox->geometry(), row->rect());
    // QRect::right is x + width − 1, so this asks for an 11-pixel margin between the button and
    // the 700-pixel row's edge.
    EXPECT_EQ(row->fixButton().geometry().right(), 700 - 11 - 1);
}

TEST_F(SleepCheckWindow, ReturnEscapeAndHelp)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        // A QPointer, because closing may delete the window; the check below then passes on null.
        QPointer<sleepCheckWindow13> window = openWindow();
        window->show();
        QTest::keyClick(window.data(), key);
        EXPECT_FALSE(window && window->isOpen());
        EXPECT_FALSE(sleepCheckWindow13::windowIsOpen());
    }

    // The bundle root points at the staged build so the help path resolves, and is cleared
    // afterwards so later tests do not inherit it.
    ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
    helpPages opened;
    // Sends every file URL opened by the Help button to opened.open instead of to a real viewer.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    openWindow()->helpButton().click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ns::Bundle::setMainBundleRoot(QString());
    EXPECT_EQ(opened.pages, QStringList{"interface/sleepCheck.html"});
}

TEST_F(SleepCheckWindow, ResizingMovesOnlyTheListAndTheBottomRow)
{
    auto* window = openWindow();
    window->show();
    const QRect list = window->scrollie().geometry();
    const QRect close = window->closeButton().geometry();
    const QRect row = window->systemSleepTimer().geometry();
    // The width stays at kWidth. The window opens 500 high, so resizing to 700 gives 200 extra
    // pixels: the list grows by 200, the close button moves down 200, and the settings row above
    // stays put.
    window->resize(sleepCheckWindow13::kWidth + 100, 700);
    EXPECT_EQ(window->width(), sleepCheckWindow13::kWidth);
    EXPECT_EQ(window->scrollie().geometry(), list.adjusted(0, 0, 0, 200));
    EXPECT_EQ(window->closeButton().geometry(), close.translated(0, 200));
    EXPECT_EQ(window->systemSleepTimer().geometry(), row);
    window->resize(sleepCheckWindow13::kWidth, 100);
    // Heights below kMinimumHeight are raised to it.
    EXPECT_EQ(window->height(), sleepCheckWindow13::kMinimumHeight);
}

// A Mac kept awake by its display setting and by many processes, one of which has just
// let go.
class Screenshots : public SleepCheckTest {
protected:
    void fillTheMac()
    {
        // A display timer of 0 (Never) makes the display row report a setting that keeps the Mac
        // awake.
        mac.state().setValue({"pmPreferences", "AC Power", "Display Sleep Timer"}, 0);
        // Running applications for pids 600 and 612, matching the Safari and Music assertions
        // below.
        setRunningApplications({{600, "Safari", "com.apple.Safari", {}, 0, {}}, {612, "Music", "com.apple.Music", {}, 0, {}}});
        setAssertions(fullList());
    }
    static QJsonArray fullList()
    {
        return {
            assertion(600, "Safari", "PreventUserIdleDisplaySleep", "Playing video"),
            assertion(612, "Music", "PreventUserIdleSystemSleep", "com.apple.Music.playback"),
            assertion(405, "coreaudiod", "PreventUserIdleSystemSleep", "com.apple.audio.AppleUSBAudioEngine:Speaker"),
            assertion(88, "powerd", "PreventSystemSleep", "com.apple.powermanagement.acwakelinger"),
            assertion(92, "dasd", "BackgroundTask", "1234:com.apple.aned.model-update"),
            assertion(94, "mDNSResponder", "NetworkClientActive", "NSURLSessionTask (PowerNap) sync"),
            assertion(96, "backupd", "PreventSystemSleep", "Time Machine backup"),
            assertion(98, "bluetoothd", "PreventUserIdleSystemSleep", "com.apple.bluetooth.audio"),
            assertion(99, "timed", "PreventSystemSleep", "com.apple.timed.ntp.sync"),
            assertion(700, "com.example.worker & sync", "PreventUserIdleSystemSleep", "Long-running job with a very long explanation"),
        };
    }
    void shoot(bool dark)
    {
        // The palette is restored at the end, so the dark shot does not leak into later tests.
        const QPalette before = QApplication::palette();
        if (dark)
            QApplication::setPalette(KIV::darkPalette());
        fillTheMac();
        auto* window = openWindow();
        if (dark)
            window->setProperty(AppKit::kAppearanceNameProperty, QStringLiteral("NSAppearanceNameDarkAqua"));
        window->show();
        // Music lets go: its row fades.
        QJsonArray fewer = fullList();
        // Index 1 is Music's assertion, which is the one that lets go.
        fewer.removeAt(1);
        setAssertions(fewer);
        // The first second matches Timer1's 1000 ms period, so the window polls the changed
        // assertions; the next 400 ms move the fade along.
        clock.advance(1000);
        clock.advance(400);
        // Ten items remain after one of the ten assertions was removed, so the released row is
        // still listed while it fades.
        ASSERT_EQ(window->page().items.size(), 10u);
        const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        // The grab may be at a device pixel ratio above 1, hence the scaling of coordinates below.
        const QImage shot = window->grab().toImage();
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/sleepCheck%1.png").arg(dark ? "Dark" : "Light")));
        // The first section's title is drawn, in light and dark alike.
        const QColor background = shot.pixelColor(5, 5);
        bool inked = false;
        // Scans window x from 20 to 199 at y 30, scaled to the image's pixel size, for any pixel
        // that differs from the corner background.
        for (int x = 20; x < 200 && !inked; ++x)
            inked = shot.pixelColor(x * shot.width() / window->width(), 30 * shot.height() / window->height()) != background;
        EXPECT_TRUE(inked);
        // The window is deleted before the palette is restored, so the dark shot is finished with
        // before the light palette returns.
        delete window;
        QApplication::setPalette(before);
    }
};

TEST_F(Screenshots, AFullListWithAFadingRow)
{
    // Light first, then dark; each shot builds and deletes its own window.
    shoot(false);
    shoot(true);
}

} // namespace

#include "windowTest.moc"
