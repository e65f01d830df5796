/*
 * Tests the warning window that reports a refused system permission: its layout as built from its
 * form, the error line it shows, how it closes, and what it opens on the desktop. Each test runs
 * with a fixed system version, a temporary bundle directory as the main bundle root, no animation
 * setting, and a freshly created window. TearDown undoes these in reverse order. The user defaults
 * live in a temporary home set up once for the whole suite, and no test touches the real desktop,
 * because file URLs are caught by a recorder.
 */
#include "tracking/ui/pmMessagesDeniedWindow.h"

#include "bridge/nsSystem.h"
#include "fw/UserDefaults.h"
#include "platform/SystemInfo.h"
#include "support/TempHome.h"
#include "tests/fw/ui/UiTest.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// Records what the window asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Registering a handler for the "file" scheme makes QDesktopServices::openUrl call the
    // invokable open method by name instead of the system; the destructor unregisters it so a
    // later open cannot reach a destroyed recorder.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    Q_INVOKABLE void open(const QUrl& url) { opened << url; }
    QList<QUrl> opened;
};

class WarningWindow : public ::testing::Test {
protected:
    // The static TempHome lives until the process ends; the assertion fails if the standard
    // defaults were already made elsewhere, which would let these tests write into another home.
    static void SetUpTestSuite()
    {
        // The standard user defaults are made once per process, in the home of that moment.
        static testsupport::TempHome home;
        ASSERT_TRUE(fw::UserDefaults::standardUserDefaults().filePath().startsWith(home.path()));
    }

    void SetUp() override
    {
        platform::SystemInfo info = platform::systemInfo();
        // The forced version is the second line every expected error text ends with, as in "3 -
        // \"denied\".\n12.6.3".
        info.productVersion = QStringLiteral("12.6.3");
        platform::setSystemInfoOverride(info);
        // The temporary bundle starts empty, so the help page exists only when a test calls
        // addHelpPage, which the test without the help book relies on.
        ns::Bundle::setMainBundleRoot(bundle_.path());
        // The window reads this key when it is created, so the key must be gone before create, not
        // after.
        fw::UserDefaults::standardUserDefaults().removeObjectForKey(kAnimationOff);
        window_ = fw::Window::create<pmMessagesDeniedWindow>();
    }
    void TearDown() override
    {
        // The QPointer is null once the window has deleted itself, and deleting null does nothing,
        // so this covers both closed and open windows.
        delete window_.data();
        fw::UserDefaults::standardUserDefaults().removeObjectForKey(kAnimationOff);
        ns::Bundle::setMainBundleRoot(QString());
        platform::setSystemInfoOverride(std::nullopt);
    }

    // The help page sits under the bundle root that SetUp installed, so its path changes with each
    // test's temporary directory.
    QString helpPage() const { return bundle_.filePath("share/nocturo/Nocturo Help.help/Contents/Resources/en.lproj/" + pmMessagesDeniedWindow::kHelpPage); }
    void addHelpPage()
    {
        // mkpath makes the whole chain of help-book directories, which a fresh temporary bundle
        // lacks.
        QDir().mkpath(QFileInfo(helpPage()).absolutePath());
        QFile page(helpPage());
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><body>Administrator accounts</body></html>");
    }

    // Whether the window has closed (it is deleted later).
    bool closed() const { return !window_ || !window_->isOpen(); }

    static inline const QString kAnimationOff = QStringLiteral("animationDisabledForThisApplication");
    QTemporaryDir bundle_;
    // A QPointer, so closed() and TearDown see null after the window deletes itself on closing.
    QPointer<pmMessagesDeniedWindow> window_;
};

TEST_F(WarningWindow, IsBuiltFromItsForm)
{
    pmMessagesDeniedWindow& w = *window_;
    EXPECT_EQ(w.windowTitle(), "Nocturo");
    EXPECT_EQ(w.size(), QSize(540, 331));
    // An equal minimum and maximum size makes the window fixed at 540 by 331.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                    Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(w.isVisible());

    struct Case {
        const char* name;
        fw::Control& control;
        QRect bounds;
    };
    // Bounds are left, top, width, height, and the cases are listed in creation order, so index i
    // of controls() must be the control of case i.
    const Case cases[] = {
        {"Label1", w.Label1(), {118, 20, 402, 64}},
        {"ImageWell1", w.ImageWell1(), {42, 20, 64, 64}},
        {"Label2", w.Label2(), {118, 82, 402, 158}},
        {"smallLabel", w.smallLabel(), {118, 241, 402, 30}},
        {"PushButton1", w.PushButton1(), {440, 291, 80, 20}},
        {"moreInfoButton", w.moreInfoButton(), {20, 291, 148, 20}},
    };
    ASSERT_EQ(w.controls().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.controls()[i], &c.control) << "creation order";
        EXPECT_EQ(QRect(c.control.Left(), c.control.Top(), c.control.Width(), c.control.Height()), c.bounds);
    }
    // The OK button is anchored only to the right and bottom edges.
    EXPECT_TRUE(w.PushButton1().LockRight() && w.PushButton1().LockBottom());
    EXPECT_FALSE(w.PushButton1().LockLeft() || w.PushButton1().LockTop());

    EXPECT_TRUE(w.Label1().font().bold());
    EXPECT_EQ(w.Label1().text(), pmMessagesDeniedWindow::kHeadline);
    EXPECT_TRUE(w.Label1().text().startsWith("\"Nocturo\" needs"));
    const QStringList lines = w.Label2().text().split('\n');
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[7], "6. Restart your Mac.");
    EXPECT_LT(w.smallLabel().font().pointSizeF(), w.Label2().font().pointSizeF());
    EXPECT_TRUE(w.smallLabel().textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(w.PushButton1().text(), "OK");
    EXPECT_TRUE(w.PushButton1().isDefault());
    EXPECT_EQ(w.moreInfoButton().text(), "More Information...");
    EXPECT_FALSE(w.ImageWell1().image().isNull()) << "the application icon";
}

// The label shows the code, the first line of the message in quotes, and the system version; a
// leading newline makes the first line empty, so {5, "\nsecond line"} gives 5 - "".
TEST_F(WarningWindow, ShowsTheFirstLineOfTheErrorAndTheSystemVersion)
{
    struct Case {
        qint64 code;
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {1, "Cannot run while sandboxed\nMore detail\n", "1 - \"Cannot run while sandboxed\".\n12.6.3"},
        {0, "", "0 - \"\".\n12.6.3"},
        {-128, "powerd not found", "-128 - \"powerd not found\".\n12.6.3"},
        {5, "\nsecond line", "5 - \"\".\n12.6.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto* w = fw::Window::create<pmMessagesDeniedWindow>();
        w->errorcode = c.code;
        w->errorMessage = QString::fromUtf8(c.message);
        // The text is "Untitled" until Show, so Show is what writes the error line, and it must
        // follow setting errorcode and errorMessage.
        EXPECT_EQ(w->smallLabel().text(), "Untitled");
        w->Show();
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->isModal());
        EXPECT_EQ(w->smallLabel().text(), c.shown);
        delete w;
    }

    window_->errorcode = 1;
    window_->errorMessage = "log: Cannot run while sandboxed";
    window_->Show();
    // Show here is not modal, so the screenshot is taken of the visible window without blocking.
    uitest::saveScreenshot(*window_, "pmMessagesDeniedWindow");
}

TEST_F(WarningWindow, ShowModalReturnsOnceOKHasClosedIt)
{
    window_->errorcode = 3;
    window_->errorMessage = "denied";
    QString shownWhileModal;
    bool modal = false;
    // A zero-delay timer fires only once ShowModal's event loop runs, so the check and the click
    // happen while the window is modal; with window_ as its context, the timer is dropped if the
    // window is already gone.
    QTimer::singleShot(0, window_, [&] {
        shownWhileModal = window_->smallLabel().text();
        modal = window_->isModal() && window_->isVisible();
        window_->PushButton1().click();
    });
    // Should OK fail to close it, the test ends instead of waiting for ever.
    bool rescued = false;
    // The rescue runs only if OK has not closed the window within ten seconds, and rescued then
    // fails the test rather than hanging it.
    QTimer::singleShot(10000, window_, [&] {
        rescued = true;
        window_->close();
    });
    window_->ShowModal();
    EXPECT_FALSE(rescued);
    // A null QPointer shows that the window was destroyed before ShowModal returned.
    EXPECT_TRUE(window_.isNull()) << "gone once ShowModal returns";
    EXPECT_TRUE(modal);
    EXPECT_EQ(shownWhileModal, "3 - \"denied\".\n12.6.3");
}

TEST_F(WarningWindow, ReturnPressesOKAndEscapeDoesNothing)
{
    UrlRecorder desktop;
    // The help page is present, so an empty opened list shows that Return pressed OK and not More
    // Information, even with focus on the latter.
    addHelpPage();
    window_->Show();
    window_->moreInfoButton().setFocus();
    QTest::keyClick(&window_->moreInfoButton(), Qt::Key_Escape);
    EXPECT_FALSE(closed());
    QTest::keyClick(&window_->moreInfoButton(), Qt::Key_Return);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(WarningWindow, MoreInformationShowsTheHelpPageAndCloses)
{
    UrlRecorder desktop;
    addHelpPage();
    window_->Show();
    window_->moreInfoButton().click();
    EXPECT_TRUE(closed());
    ASSERT_EQ(desktop.opened.size(), 1);
    // The page is opened as a local file URL, through the recorder, exactly once.
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(helpPage()));
}

TEST_F(WarningWindow, MoreInformationWithoutTheHelpBookStillCloses)
{
    UrlRecorder desktop;
    window_->Show();
    window_->moreInfoButton().click();
    EXPECT_TRUE(closed());
    // With no help page in the bundle, nothing is opened, yet the button still closes the window.
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(WarningWindow, OpensAsAnAlertPanelUnlessAnimationIsOff)
{
    struct Case {
        const char* name;
        std::optional<bool> animationDisabled;
        int behavior;
    };
    // Only an explicit true turns the alert-panel animation off; a missing key or false keeps it.
    const Case cases[] = {
        {"default", std::nullopt, pmMessagesDeniedWindow::AnimationBehaviorAlertPanel},
        {"switched off", true, pmMessagesDeniedWindow::AnimationBehaviorNone},
        {"switched on", false, pmMessagesDeniedWindow::AnimationBehaviorAlertPanel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is set or removed before each create, because the behavior is fixed when the
        // window is made; TearDown removes whatever the last case left.
        if (c.animationDisabled)
            fw::UserDefaults::standardUserDefaults().setBool(*c.animationDisabled, kAnimationOff);
        else
            fw::UserDefaults::standardUserDefaults().removeObjectForKey(kAnimationOff);
        auto* w = fw::Window::create<pmMessagesDeniedWindow>();
        EXPECT_EQ(w->animationBehavior(), c.behavior);
        delete w;
    }
}

}

#include "test_pmMessagesDeniedWindow.moc"
