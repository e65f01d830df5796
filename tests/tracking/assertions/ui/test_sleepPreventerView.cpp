/*
 * Checks the sleep-preventer row widget: its fixed layout, where its action button sits, the popup
 * menu it offers, and what each menu choice does. The rows live in a SleepCheck window, whose
 * timer the row stops on mouse down and restarts on mouse up. Dialogs go through a responder that
 * records each request and answers with choose_. "Show in Finder" reaches QDesktopServices, which
 * is routed to OpenedUrls, and RecordingApp records activation options instead of switching
 * applications.
 */
#include "tracking/assertions/ui/sleepPreventerView.h"

#include "fw/Timer.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/Window.h"
#include "kit/KIVSystem.h"
#include "platform/RunningApplications.h"
#include "tracking/assertions/pmAssertionManagement.h"
#include "tracking/assertions/runningApplication.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "tests/fw/ui/UiTest.h"

namespace {

// The sleep check as far as a row needs it.
class SleepCheck : public fw::Window, public sleepPreventerHost {
public:
    // The periodic multiple-run timer is the state the row is expected to restore after each press
    // on the menu button.
    SleepCheck()
    {
        timer.setPeriod(1000);
        timer.setRunMode(fw::Timer::RunModes::Multiple);
        resize(300, 110);
    }
    // The row reaches this timer through sleepPreventerHost; a row whose window is not such a host
    // fails with std::bad_cast (see the last tests).
    fw::Timer& Timer1() override { return timer; }
    fw::Timer timer;
};

// An application that remembers being brought to the front.
class RecordingApp : public runningApplication {
public:
    using runningApplication::runningApplication;
    // Records the options and reports success without bringing anything to the front.
    bool activateWithOptions(unsigned options) override
    {
        activations.push_back(options);
        return true;
    }
    std::vector<unsigned> activations;
};

// Where revealed folders were sent.
class OpenedUrls : public QObject {
    Q_OBJECT
public slots:
    // Registered as the "file" URL handler, so revealing a folder lands here instead of opening a
    // real window.
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

class SleepPreventerRow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = fw::Window::create<SleepCheck>();
        // The previous responder is kept so TearDown can put it back; every dialog request is
        // recorded and answered with whatever choose_ holds at that moment, and an empty choose_
        // stands for a dismissed menu.
        previous_ = fw::DialogHost::setResponder([this](const fw::DialogRequest& request) {
            requests_.push_back(request);
            fw::DialogAnswer answer;
            answer.choice = choose_;
            return answer;
        });
        QDesktopServices::setUrlHandler("file", &opened_, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("file");
        fw::DialogHost::setResponder(previous_);
        // Deleting the window also deletes the rows parented to it; QPointer reads null if the
        // window was already gone.
        delete window_.data();
    }

    // A row filled the way the sleep check fills it.
    sleepPreventerView* addRow(const QString& name, const QString& assertion, ns::Ref<runningApplication> app, int top = 0)
    {
        // The row is parented to the window, so TearDown frees it. A test may also delete it
        // earlier, as the menu test does.
        auto* row = new sleepPreventerView(window_);
        row->move(0, top);
        auto record = std::make_shared<sleepPreventer>(app ? app->processIdentifier() : 0, name, assertion);
        record->setApp(app.get());
        // Without an application the row shows the generic executable icon.
        const ns::Ref<ns::Image> icon = app ? app->icon()
                                            : pmAssertionManagement::coreTypesIcon("ExecutableBinaryIcon");
        record->setIcon(icon.get());
        // "&" is doubled so the label shows it literally rather than as a mnemonic.
        row->appName().setText(QString(name).replace("&", "&&"));
        row->assertionName().setText(assertion);
        row->assertionName().setToolTip(assertion);
        row->appIcon().setImage(record->icon() ? record->icon()->image() : QImage());
        row->details = record;
        // The menu button is shown, and the layout updated, only when the record has an
        // application.
        row->hamburgermenu().setVisible(record->app() != nullptr);
        if (record->app())
            row->updateLayout();
        return row;
    }

    static ns::Ref<RecordingApp> app(qint64 pid, const QString& name, int policy = 0, QVariant uiElement = {},
                                     QString bundlePath = {})
    {
        platform::RunningApplicationInfo info;
        info.pid = pid;
        info.localizedName = name;
        info.bundleIdentifier = "org.example." + name;
        info.activationPolicy = policy;
        info.uiElement = uiElement;
        info.bundlePath = bundlePath;
        return ns::make<RecordingApp>(info);
    }

    QPointer<SleepCheck> window_;
    fw::DialogHost::Responder previous_;
    std::vector<fw::DialogRequest> requests_;
    QString choose_;
    OpenedUrls opened_;
};

TEST_F(SleepPreventerRow, LaysOutItsControls)
{
    sleepPreventerView row;
    // Default geometry: a 270x44 row with the button at x 240, 30 from the right edge. The
    // 188-wide name stops 6 short of that button.
    EXPECT_EQ(row.size(), QSize(270, 44));
    EXPECT_EQ(row.appIcon().geometry(), QRect(6, 6, 32, 32));
    EXPECT_EQ(row.appName().geometry(), QRect(46, 4, 188, 20));
    EXPECT_EQ(row.assertionName().geometry(), QRect(46, 20, 216, 20));
    EXPECT_EQ(row.hamburgermenu().geometry(), QRect(240, 3, 24, 20));
    EXPECT_EQ(row.appName().text(), "Untitled");
    EXPECT_EQ(row.assertionName().text(), "Untitled");
    EXPECT_EQ(row.focusPolicy(), Qt::NoFocus);

    // Names and the button follow the row's right edge.
    row.setWidth(370);
    EXPECT_EQ(row.appName().geometry(), QRect(46, 4, 288, 20));
    EXPECT_EQ(row.hamburgermenu().geometry(), QRect(340, 3, 24, 20));
    EXPECT_EQ(row.appIcon().geometry(), QRect(6, 6, 32, 32));
}

TEST_F(SleepPreventerRow, ActionButtonFollowsTheEndOfTheName)
{
    auto* shortName = addRow("Mail", "Fetching", app(1, "Mail"));
    // The button sits right after the text of a short name: x = 46 + the name's sizeHint width.
    const int end = 46 + shortName->appName().sizeHint().width();
    EXPECT_LT(end, 240);
    EXPECT_EQ(shortName->hamburgermenu().x(), end);

    auto* longName = addRow("A very long application name that runs past the button", "x", app(2, "Long"), 50);
    // A name longer than the space leaves the button at its right limit, 240.
    EXPECT_EQ(longName->hamburgermenu().x(), 240);
    // Never moves right again.
    longName->appName().setText("X");
    longName->updateLayout();
    // Once the layout has pulled the button left for a short name, a longer name does not push it
    // back: updateLayout only moves it left.
    const int pulled = longName->hamburgermenu().x();
    longName->appName().setText("A very long application name that runs past the button");
    longName->updateLayout();
    EXPECT_EQ(longName->hamburgermenu().x(), pulled);
}

TEST_F(SleepPreventerRow, MenuOffersWhatTheApplicationAllows)
{
    struct Case {
        const char* name;
        int policy;
        QVariant uiElement;
        QStringList choices;
    };
    const Case cases[] = {
        {"regular", 0, {}, {"Show in Finder", "Switch to Safari"}},
        {"accessory", 1, {}, {"Show in Finder"}},
        {"prohibited", 2, {}, {"Show in Finder"}},
        {"background element", 0, QVariant(qlonglong(1)), {"Show in Finder"}},
        {"background element as text", 0, QVariant(QStringLiteral("1")), {"Show in Finder", "Switch to Safari"}},
        {"element flag 0", 0, QVariant(qlonglong(0)), {"Show in Finder", "Switch to Safari"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests_.clear();
        auto* row = addRow("Safari", "Playing video", app(600, "Safari", c.policy, c.uiElement));
        auto& button = row->hamburgermenu();
        // Pressing stops the window's timer and releasing inside the button restarts it in
        // multiple mode, so a refresh cannot run while the menu is open.
        EXPECT_TRUE(row->hamburgermenu_MouseDown(5, 5));
        EXPECT_EQ(window_->timer.RunMode(), fw::Timer::RunModes::Off);
        EXPECT_TRUE(row->hamburgermenu_MouseUp(button.width() / 2, button.height() / 2));
        EXPECT_EQ(window_->timer.RunMode(), fw::Timer::RunModes::Multiple);
        ASSERT_EQ(requests_.size(), 1u);
        EXPECT_EQ(requests_[0].kind, fw::DialogKind::PopupMenu);
        EXPECT_EQ(requests_[0].choices, c.choices);
        delete row;
    }
}

TEST_F(SleepPreventerRow, ReleaseOnTheEdgeOpensNoMenu)
{
    auto* row = addRow("Safari", "Playing video", app(600, "Safari"));
    const int w = row->hamburgermenu().width();
    const int h = row->hamburgermenu().height();
    // Points on the button's edges (x or y of 0, x = width, y = height) or outside it count as
    // outside, so no menu opens.
    const QPoint points[] = {{0, 5}, {5, 0}, {w, 5}, {5, h}, {-3, 5}, {5, h + 4}};
    for (const QPoint& at : points) {
        SCOPED_TRACE(at.x() * 100 + at.y());
        window_->timer.setRunMode(fw::Timer::RunModes::Single);
        row->hamburgermenu_MouseDown(at.x(), at.y());
        row->hamburgermenu_MouseUp(at.x(), at.y());
        EXPECT_TRUE(requests_.empty());
        // The timer goes back to multiple mode even when no menu opened, whatever mode it was in
        // before.
        EXPECT_EQ(window_->timer.RunMode(), fw::Timer::RunModes::Multiple);
    }
}

TEST_F(SleepPreventerRow, ChoicesActOnTheApplication)
{
    QTemporaryDir applications;
    const QString bundle = applications.filePath("Safari.app");
    QDir().mkpath(bundle);
    auto safari = app(600, "Safari", 0, {}, bundle);
    auto* row = addRow("Safari", "Playing video", safari);

    choose_ = "Show in Finder";
    row->hamburgermenu_MouseUp(5, 5);
    // The URL opened is the folder that holds the bundle, not the bundle itself, and no
    // application is activated.
    EXPECT_EQ(opened_.urls, QList<QUrl>{QUrl::fromLocalFile(applications.path())});
    EXPECT_TRUE(safari->activations.empty());

    choose_ = "Switch to Safari";
    row->hamburgermenu_MouseUp(5, 5);
    // "Switch to" activates the application with options value 2.
    EXPECT_EQ(safari->activations, std::vector<unsigned>{2});

    // The caption carries the name as shown (a menu shows "&&" as one "&").
    requests_.clear();
    auto* both = addRow("Music & Podcasts", "Playing", app(602, "Music"), 100);
    // Read through QLabel::text, the label holds the name with a single "&", although addRow
    // passed the doubled form.
    EXPECT_EQ(both->appName().QLabel::text(), "Music & Podcasts");
    both->hamburgermenu_MouseUp(5, 5);
    ASSERT_EQ(requests_.size(), 1u);
    // The menu entry doubles the "&" again, so the menu shows a single one.
    EXPECT_EQ(requests_[0].choices, (QStringList{"Show in Finder", "Switch to Music && Podcasts"}));

    // Dismissed: nothing happens.
    choose_.clear();
    // With an empty answer neither a folder is opened nor an application activated; the counts
    // stay at one each.
    row->hamburgermenu_MouseUp(5, 5);
    EXPECT_EQ(opened_.urls.size(), 1);
    EXPECT_EQ(safari->activations.size(), 1u);

    // A bundle this computer does not have reveals nothing.
    auto elsewhere = app(601, "Music", 0, {}, "/Applications/Music.app");
    auto* other = addRow("Music", "Playing", elsewhere, 50);
    choose_ = "Show in Finder";
    // The bundle path does not exist on disk, so nothing is opened.
    other->hamburgermenu_MouseUp(5, 5);
    EXPECT_EQ(opened_.urls.size(), 1);
}

TEST_F(SleepPreventerRow, ClicksGoThroughTheButton)
{
    auto* row = addRow("Safari", "Playing video", app(600, "Safari"));
    window_->show();
    choose_.clear();
    // A real click, press and release at one point inside the button, opens exactly one menu and
    // leaves the timer in multiple mode.
    QTest::mouseClick(&row->hamburgermenu(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(window_->timer.RunMode(), fw::Timer::RunModes::Multiple);

    // Without an application the menu is empty and not shown.
    auto* lone = addRow("kernel_task", "USB", nullptr, 50);
    // A row without an application hides its button, and calling the release handler directly
    // still opens no menu.
    EXPECT_FALSE(lone->hamburgermenu().isVisibleTo(window_));
    lone->hamburgermenu_MouseUp(5, 5);
    EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(SleepPreventerRow, RowOutsideASleepCheckWindowFails)
{
    sleepPreventerView row;
    // A row not inside a sleepPreventerHost window throws std::bad_cast from both handlers.
    EXPECT_THROW(row.hamburgermenu_MouseDown(5, 5), std::bad_cast);
    EXPECT_THROW(row.hamburgermenu_MouseUp(5, 5), std::bad_cast);

    // Through a click the failure goes to the framework's unhandled-exception path.
    std::vector<std::exception_ptr> reported;
    fw::setUnhandledExceptionHandler([&](std::exception_ptr e) { reported.push_back(e); });
    row.show();
    QTest::mouseClick(&row.hamburgermenu(), Qt::LeftButton, {}, QPoint(5, 5));
    fw::setUnhandledExceptionHandler({});
    // One click gives a press and a release, and each exception reaches the handler, hence 2.
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(SleepPreventerRow, Screenshot)
{
    // The flag is global and set only for this capture, then reset so other tests keep the
    // default.
    KIV::operatingSystemisAtLeastMojave = true;
    window_->resize(290, 150);
    addRow("Safari", "Playing video", app(600, "Safari"), 4);
    addRow("Music & Podcasts", "com.apple.audio.context", app(612, "Music"), 50);
    addRow("kernel_task", "USB", nullptr, 96);
    window_->show();
    // Processing pending events lets the window paint before the screenshot is taken.
    QTest::qWait(0);
    uitest::saveScreenshot(*window_, "sleepPreventerView");
    KIV::operatingSystemisAtLeastMojave = false;
}

} // namespace

#include "test_sleepPreventerView.moc"
