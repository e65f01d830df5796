// The about window: its texts from the bundle, the credits it finds, its layout, the
// icon zoom, the one window the About item shows, and closing with the fade.
#include "about/KLLargeAboutBox.h"

#include "bridge/nsSystem.h"
#include "controls/animation/KLAnimator.h"
#include "controls/animation/KLControlAnimator.h"
#include "fw/Scheduler.h"
#include "fw/ui/Application.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/ScriptedDialogs.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVFolders.h"
#include "kit/KIVInfo.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/MainMenuBar.h"
#include "bridge/nsUserDefaults.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <exception>
#include <gtest/gtest.h>

namespace {

const char kAboutInfoPlist[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleName</key><string>Nocturo</string>
	<key>CFBundleExecutable</key><string>Nocturo</string>
	<key>CFBundleIdentifier</key><string>com.kelvane.nocturo</string>
	<key>CFBundleShortVersionString</key><string>1.5.0</string>
	<key>CFBundleVersion</key><string>130</string>
	<key>NSHumanReadableCopyright</key><string>Copyright &lt;b&gt;2026&lt;/b&gt; Kelvane &amp; friends</string>
</dict>
</plist>
)";

// The staged credits, copied into a test bundle.
QByteArray stagedCredits()
{
    QFile file(QStringLiteral(NOCTURO_STAGE_DIR "/share/nocturo/Credits.html"));
    // An unreadable or absent staged file gives an empty array, and the test bundle then holds
    // empty credits.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AboutBoxTest : public testing::Test {
protected:
    // Each test gets a bundle inside a temporary home, with the property list, the staged credits
    // and three pictures. The main bundle root points there, and folders, the application and the
    // z icon are reset. Animations are on, and unhandled exceptions are collected into reported
    // for the destructor to check.
    AboutBoxTest()
    {
        resources = home.path() + QStringLiteral("/bundle/share/nocturo");
        QDir().mkpath(resources);
        write(QStringLiteral("Info.plist"), kAboutInfoPlist);
        write(QStringLiteral("Credits.html"), stagedCredits());
        for (const char* image : {"Z_50.svg", "splashScreen_iMac_light_128.svg", "splashScreen_iMac_dark_128.svg"})
            QFile::copy(QStringLiteral(NOCTURO_STAGE_DIR "/share/nocturo/") + QLatin1String(image),
                        resources + u'/' + QLatin1String(image));
        ns::Bundle::setMainBundleRoot(home.path() + QStringLiteral("/bundle"));
        KIV::resetFoldersForTesting();
        kit::setApplication(nullptr);
        welcome_zLayerView::setZIcon(nullptr);
        KIV::DesktopSettings::instance().setAnimationsEnabled(std::nullopt);
        setAnimationUse(true);
        fw::setUnhandledExceptionHandler([this](std::exception_ptr error) {
            try {
                // The exception is rethrown only to read its message; only std::exception and its
                // subclasses are caught here.
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                reported << QString::fromUtf8(e.what());
            }
        });
    }
    ~AboutBoxTest() override
    {
        // Closed at once, without a fade; the animator then lets the layers' animations go.
        setAnimationUse(false);
        for (fw::Window* window : fw::Window::openWindows())
            window->close();
        deleteClosedWindows();
        clock.advance(2500);
        EXPECT_EQ(KLAnimator::runningCount() + KLAnimator::waitingCount(), 0);
        KLAnimator::pauseAllAnimations();
        setAnimationUse(true);
        fw::setUnhandledExceptionHandler({});
        welcome_zLayerView::setZIcon(nullptr);
        ns::Bundle::setMainBundleRoot(QString());
        KIV::resetFoldersForTesting();
        kit::setApplication(nullptr);
        EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(resources + u'/' + name);
        // An ASSERT in a void helper fails the test and returns from the helper only.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static void setAnimationUse(bool on)
    {
        // The stored flag is the negation: use on writes false under the disabled key.
        ns::UserDefaults::standardUserDefaults()->setBool(!on, QStringLiteral("animationDisabledForThisApplication"));
    }

    static QList<KLLargeAboutBox*> aboutWindows()
    {
        QList<KLLargeAboutBox*> found;
        for (fw::Window* window : fw::Window::openWindows())
            if (auto* about = qobject_cast<KLLargeAboutBox*>(window))
                found << about;
        return found;
    }

    // Delivers pending DeferredDelete events, so windows scheduled for deletion are destroyed now.
    static void deleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    testsupport::TempHome home;
    fw::ManualClock clock;
    fw::ScriptedDialogs dialogs;
    fw::Application application;
    QString resources;
    QStringList reported;
};

}

TEST_F(AboutBoxTest, VersionTextFollowsTheBundleKeys)
{
    struct Case {
        const char* shortVersion;
        const char* build;
        const char* text;
    };
    // An empty build still keeps its parentheses, and with both empty only the prefix and its
    // blank remain.
    const Case cases[] = {
        {"1.5.0", "130", "Version 1.5.0 (130)"},
        {"", "130", "Version 130"},
        {"1.5.0", "", "Version 1.5.0 ()"},
        {"", "", "Version "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KLLargeAboutBox::versionText(QString::fromLatin1(c.shortVersion), QString::fromLatin1(c.build)),
                  QString::fromLatin1(c.text));
    }
}

TEST_F(AboutBoxTest, ShowsNameVersionCopyrightAndCreditsAsPlainBundleText)
{
    // instance() makes the window without showing it.
    KLLargeAboutBox* window = KLLargeAboutBox::instance();
    EXPECT_FALSE(window->isVisible());
    // The name of the running program (here the test's).
    const QString name = KIV::infoLocalizedAppName(kit::application());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("About ") + name);
    EXPECT_EQ(window->appName()->QLabel::text(), name);

    const QString architecture = KIV::infoArchitecture(kit::application(), true);
    EXPECT_EQ(window->versionLinePlainText(), QStringLiteral("Version 1.5.0 (130) - ") + architecture);
    // Two runs in two colours; the framework label keeps its placeholder.
    EXPECT_EQ(window->appVersion()->textFormat(), Qt::RichText);
    EXPECT_TRUE(window->appVersion()->QLabel::text().contains(QStringLiteral(">Version 1.5.0 (130)</span>")));
    EXPECT_TRUE(window->appVersion()->QLabel::text().contains(QStringLiteral("> - ") + architecture.toHtmlEscaped()));
    // The framework label's text stays the placeholder, while the QLabel underneath holds the rich
    // version line.
    EXPECT_EQ(window->appVersion()->text(), QStringLiteral("Version"));

    // Markup in the bundle's copyright is shown as it stands.
    EXPECT_EQ(window->appCopyright()->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->appCopyright()->QLabel::text(), QStringLiteral("Copyright <b>2026</b> Kelvane & friends"));

    EXPECT_TRUE(window->credits()->toPlainText().contains(QStringLiteral("SQLite")));
    EXPECT_TRUE(window->credits()->isReadOnly());
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(AboutBoxTest, TakesTheFirstCreditsDocumentOfTheResources)
{
    struct Case {
        QStringList present;
        const char* taken;
    };
    // The order taken is rtfd, then rtf, then html; with none present, the file info names nothing
    // that exists.
    const Case cases[] = {
        {{"Credits.rtfd", "Credits.rtf", "Credits.html"}, "Credits.rtfd"},
        {{"Credits.rtf", "Credits.html"}, "Credits.rtf"},
        {{"Credits.html"}, "Credits.html"},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present.join(u' ').toStdString());
        // Each case has its own temporary folder, so files from an earlier case cannot be picked
        // up.
        QTemporaryDir folder;
        for (const QString& name : c.present) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QFileInfo taken = KLLargeAboutBox::creditsFile(QFileInfo(folder.path()));
        EXPECT_EQ(taken.exists(), c.taken != nullptr);
        if (c.taken)
            EXPECT_EQ(taken.fileName(), QString::fromLatin1(c.taken));
    }
}

// Qt reads no RTF: a rich-text document that comes first is reported as unreadable, and
// the window opens with empty credits; without any credits nothing is reported.
TEST_F(AboutBoxTest, AnUnreadableCreditsDocumentIsReportedAndNoneIsNot)
{
    // This rtf sits beside the staged html and comes first, so it is the one taken and reported.
    write(QStringLiteral("Credits.rtf"), "{\\rtf1 Credits}");
    KLLargeAboutBox* window = KLLargeAboutBox::instance();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.last().message, QStringLiteral("Unable to open the file \"Credits.rtf\"."));
    EXPECT_TRUE(window->credits()->toPlainText().isEmpty());
    window->close();
    deleteClosedWindows();

    QFile::remove(resources + QStringLiteral("/Credits.rtf"));
    QFile::remove(resources + QStringLiteral("/Credits.html"));
    window = KLLargeAboutBox::instance();
    // With no credits at all, no second dialog is requested and the count stays at 1.
    EXPECT_EQ(dialogs.requests().size(), 1u);
    EXPECT_TRUE(window->credits()->toPlainText().isEmpty());
}

// Short texts keep the content height with the block centred; long credits take their
// whole height and the window grows to hold them, 20 points above and below.
TEST_F(AboutBoxTest, TheTextBlockIsCentredAndTheWindowGrowsForLongCredits)
{
    KLLargeAboutBox* window = KLLargeAboutBox::instance();
    auto blockHeight = [](KLLargeAboutBox* w) {
        return w->appName()->Height() + w->appVersion()->Height() + 6 + w->credits()->Height() + 6
               + w->appCopyright()->Height();
    };
    int total = blockHeight(window);
    // Unless the block plus 20-point margins fits within kHeight, the centred case below is not
    // the one being tested.
    ASSERT_LT(total + 40, KLLargeAboutBox::kHeight);
    EXPECT_EQ(window->contentHeight(), KLLargeAboutBox::kHeight);
    // Integer centring: the free height is halved with the remainder dropped.
    EXPECT_EQ(window->appName()->Top(), (KLLargeAboutBox::kHeight - total) / 2);
    EXPECT_EQ(window->appVersion()->Top(), window->appName()->Top() + window->appName()->Height());
    EXPECT_EQ(window->credits()->Top(), window->appVersion()->Top() + window->appVersion()->Height() + 6);
    EXPECT_EQ(window->appCopyright()->Top(), window->credits()->Top() + window->credits()->Height() + 6);
    // The icon stands 79 points right of and below the content origin.
    EXPECT_EQ(window->appIcon()->geometry().topLeft() - window->contentOrigin(), QPoint(79, 79));
    window->close();
    deleteClosedWindows();

    QByteArray longCredits = "<p>Many thanks.</p>";
    // Forty-one paragraphs make the credits taller than 400 points.
    for (int line = 0; line < 40; ++line)
        longCredits += "<p>A library that helped, line " + QByteArray::number(line) + ".</p>";
    write(QStringLiteral("Credits.html"), longCredits);
    window = KLLargeAboutBox::instance();
    total = blockHeight(window);
    EXPECT_GT(window->credits()->Height(), 400);
    // The content height is the block plus 20 points above and 20 below, so the name starts at 20.
    EXPECT_EQ(window->contentHeight(), total + 40);
    EXPECT_EQ(window->appName()->Top(), 20);
    window->show();
    QCoreApplication::processEvents();
    // The credits show their whole height, so no vertical scroll bar is needed.
    EXPECT_FALSE(window->credits()->verticalScrollBar()->isVisible());
}

// While animations are in use the layers rise a third of a cycle apart; the toggle stops
// them where they are.
TEST_F(AboutBoxTest, TheZoomPlaysOverTheLightPicture)
{
    KLLargeAboutBox* window = KLLargeAboutBox::instance();
    EXPECT_TRUE(window->isAnimatingTheIcon);
    EXPECT_FALSE(window->appIcon()->image().isNull());
    EXPECT_EQ(window->appIcon()->graphicsEffect(), nullptr);
    // One layer is running and the other two wait for their turn.
    EXPECT_EQ(KLAnimator::runningCount(), 1);
    EXPECT_EQ(KLAnimator::waitingCount(), 2);
    // The waiting layers stand transparent on the start rectangle.
    for (int index : {1, 2}) {
        EXPECT_EQ(window->zLayerAt(index)->alphaValue(), 0.0);
        EXPECT_EQ(window->zLayerAt(index)->Left(), 92);
        EXPECT_EQ(window->zLayerAt(index)->Top(), 146);
    }

    // At progress 0.75 the expected values are a left of 160.25, a top of 66.5 and a width of 55.
    clock.advance(41 * 37);  // half a cycle: eased progress 0.75
    welcome_zLayerView* first = window->zLayerAt(0);
    EXPECT_DOUBLE_EQ(first->alphaValue(), 1.0);
    EXPECT_NEAR(first->overlay, 0.45, 0.02);
    EXPECT_NEAR(first->Left(), 92 + (183 - 92) * 0.75, 2);
    EXPECT_NEAR(first->Top(), 146 + (40 - 146) * 0.75, 2);
    EXPECT_NEAR(first->Width(), 25 + 40 * 0.75, 2);
    EXPECT_EQ(KLAnimator::runningCount(), 2);

    // Calling the toggle while animating stops every layer's animation, and the first layer keeps
    // its reached alpha of 1.
    window->animateTheIcon();
    EXPECT_FALSE(window->isAnimatingTheIcon);
    EXPECT_EQ(KLAnimator::runningCount() + KLAnimator::waitingCount(), 0);
    EXPECT_DOUBLE_EQ(first->alphaValue(), 1.0);
}

TEST_F(AboutBoxTest, WithoutAnimationsTheLayersStayHiddenAndClosingIsImmediate)
{
    // Animations are turned off before the window is made, so no layer animation is ever queued.
    setAnimationUse(false);
    KLLargeAboutBox* window = KLLargeAboutBox::instance();
    EXPECT_FALSE(window->isAnimatingTheIcon);
    EXPECT_EQ(KLAnimator::runningCount() + KLAnimator::waitingCount(), 0);
    for (int index = 0; index < KLLargeAboutBox::kLayerCount; ++index) {
        EXPECT_EQ(window->zLayerAt(index)->alphaValue(), 0.0);
        // The hidden layers stand 20 points apart from 12: at 12, 32, 52 and so on.
        EXPECT_EQ(window->zLayerAt(index)->Left(), 12 + 20 * index);
    }
    window->show();
    // Return leaves the window open, while Escape closes it at once because there is no fade.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(window->isOpen());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isOpen());
}

// Choosing About twice gives one window; after it has faded out and closed, the next
// choice makes a new one whose zoom starts again from the beginning.
TEST_F(AboutBoxTest, TheAboutItemShowsOneWindowAndANewOneAfterClose)
{
    fw::MenuItem* item = HelpAboutAppName();
    KLLargeAboutBox::setMenuItem(item);
    EXPECT_EQ(KLLargeAboutBox::menuItem(), item);
    EXPECT_EQ(item->Text(), QStringLiteral("About ") + KIV::infoLocalizedAppName(kit::application()));

    // The second dispatch finds the window already open and makes no new one.
    EXPECT_TRUE(MainMenuBar::instance().dispatch(QStringLiteral("HelpAboutAppName")));
    EXPECT_TRUE(MainMenuBar::instance().dispatch(QStringLiteral("HelpAboutAppName")));
    ASSERT_EQ(aboutWindows().size(), 1);
    QPointer<KLLargeAboutBox> first = aboutWindows().first();
    EXPECT_TRUE(first->isVisible());

    // After 41 times 30 ms a second layer has started.
    clock.advance(41 * 30);
    EXPECT_EQ(KLAnimator::runningCount(), 2);
    first->close();
    // Closing starts the fade, so the window is still open until the 400 ms below have passed.
    EXPECT_TRUE(first->isOpen());  // fading
    clock.advance(400);
    deleteClosedWindows();
    // After its deferred deletion the QPointer reads null.
    EXPECT_TRUE(first.isNull());
    // The animator lets the closed window's animations go, the waiting one at its start.
    clock.advance(500);
    EXPECT_EQ(KLAnimator::runningCount() + KLAnimator::waitingCount(), 0);

    EXPECT_TRUE(MainMenuBar::instance().dispatch(QStringLiteral("HelpAboutAppName")));
    ASSERT_EQ(aboutWindows().size(), 1);
    KLLargeAboutBox* second = aboutWindows().first();
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(second->isAnimatingTheIcon);
    // The new window's zoom starts over with one running layer and two waiting.
    EXPECT_EQ(KLAnimator::runningCount(), 1);
    EXPECT_EQ(KLAnimator::waitingCount(), 2);
    // A null menu item is refused with std::invalid_argument, so the item is set back afterwards
    // for later tests.
    EXPECT_THROW(KLLargeAboutBox::setMenuItem(nullptr), std::invalid_argument);
    KLLargeAboutBox::setMenuItem(item);
}

// File > Close on the front about window fades it out while the picture grows to
// 512 points, centred on the content area.
TEST_F(AboutBoxTest, FileCloseFadesTheWindowWhileThePictureGrows)
{
    KLLargeAboutBox* window = KLLargeAboutBox::instance();
    window->show();
    window->activateWindow();
    // File Close acts on the front window, so the window must be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QPointer<KLLargeAboutBox> watched = window;

    EXPECT_TRUE(MainMenuBar::instance().dispatch(QStringLiteral("FileClose")));
    ASSERT_FALSE(KLControlAnimator::queuedAnimations().empty());
    // The newest queued group is the close animation: one item, growing the picture to a 512-point
    // square at x 44 and y -94 past the content origin.
    const auto& group = KLControlAnimator::queuedAnimations().back();
    EXPECT_EQ(group.identifier, QStringLiteral("KLLargeAboutBox.CancelClose"));
    ASSERT_EQ(group.items.size(), 1u);
    const Foundation::NSRect grown = group.items.front().settings.toFrame;
    EXPECT_EQ(grown, Foundation::NSMakeRect(44, -94 + window->contentOrigin().y(), 512, 512));
    EXPECT_TRUE(watched->isOpen());

    // 400 ms ends the fade, and the window is deleted with the deferred deletes.
    clock.advance(400);
    deleteClosedWindows();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(AboutBoxTest, Screenshots)
{
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    // Each pass sets the desktop scheme, stops following the desktop appearance and makes a fresh
    // window. The icon has a graphics effect only in dark appearance.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        using Scheme = KIV::DesktopSettings::ColorScheme;
        KIV::DesktopSettings::instance().setColorScheme(dark ? Scheme::PrefersDark : Scheme::PrefersLight);
        KIV::followDesktopAppearance(false);
        KLLargeAboutBox* window = KLLargeAboutBox::instance();
        EXPECT_EQ(window->appIcon()->graphicsEffect() != nullptr, dark);
        window->show();
        // After 41 times 60 ms two layers are on their way when the picture is grabbed.
        clock.advance(41 * 60);  // two layers on their way
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(folder + (dark ? QStringLiteral("/aboutDark.png") : QStringLiteral("/aboutLight.png"))));
        window->close();
        clock.advance(400);
        deleteClosedWindows();
    }
    // The light scheme is restored so that later tests start in light appearance.
    KIV::DesktopSettings::instance().setColorScheme(KIV::DesktopSettings::ColorScheme::PrefersLight);
    KIV::followDesktopAppearance(false);
}
