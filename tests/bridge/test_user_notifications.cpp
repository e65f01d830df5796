/*
 * Tests the userNotifications wrapper around the native user-notification centre: banners built
 * through userNotification are delivered to the shared default centre, whose presenter each
 * fixture replaces with a recording one, and the delegate passed to registerDelegate is asked
 * whether to present each banner and told when one is activated. BannerDelegate records every
 * question and activation, and its answer field decides what it replies. Other tests cover a
 * destroyed delegate, a second registration, additional actions, a wrapper around an object that
 * is not a notification, and the newer-API switch, which the fixture turns off after each test.
 */
#include "bridge/messaging/userNotifications.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using userNotifications::userNotification;

class BannerDelegate : public QObject, public userNotifications::userNotificationsDelegate {
public:
    bool UserNotification_shouldPresent(userNotification& notification) override
    {
        asked << notification.title();
        return answer;
    }
    void UserNotification_didActivateNotification(userNotification& notification) override
    {
        // userInfo may be absent and either key may be missing or of another type; those become -1
        // or an empty string so an activation is still recorded.
        const auto* userInfo = notification.userInfoNSDictionary();
        const auto* type = userInfo ? ns::cast<ns::Number>(userInfo->valueForKey("type")) : nullptr;
        const auto* session = userInfo ? ns::cast<ns::String>(userInfo->valueForKey("sessionID")) : nullptr;
        activated.push_back({notification.title(), notification.informativeText(), type ? type->intValue() : -1,
                             session ? session->string() : QString(), notification.activationType(),
                             notification.additionalActivationAction()});
    }

    struct Activation {
        QString title;
        QString text;
        int type;
        QString sessionID;
        userNotifications::NSUserNotificationActivationType activationType;
        // Set only when the banner was activated through an additional action, holding that
        // action's identifier and title.
        std::optional<QPair<QString, QString>> action;
    };
    bool answer = true;
    QStringList asked;
    std::vector<Activation> activated;
};

ns::Ref<ns::Dictionary> sleepIssueInfo(int type, const QString& sessionID)
{
    auto info = ns::make<ns::MutableDictionary>();
    info->setObject(ns::Number::withInteger(type).get(), QStringLiteral("type"));
    info->setObject(ns::make<ns::String>(sessionID).get(), QStringLiteral("sessionID"));
    return info;
}

class UserNotificationsTest : public ::testing::Test {
protected:
    UserNotificationsTest()
    {
        // The presenter is moved into the shared centre and recorder keeps a raw pointer to it,
        // which stays valid only while the centre keeps that presenter.
        auto presenter = std::make_unique<ns::RecordingUserNotificationPresenter>();
        recorder = presenter.get();
        center()->setPresenter(std::move(presenter));
    }
    // Turns off the global API switch so one test setting it cannot affect the next.
    ~UserNotificationsTest() override { userNotifications::useUNUserNotifications = false; }

    // The centre is shared across tests, so delivered notifications and the registered delegate
    // carry over; tests compare with back() or with a size taken beforehand.
    static ns::UserNotificationCenter* center() { return userNotifications::defaultUserNotificationCenter(); }

    // Builds and delivers a sleep-problem banner; returns its native notification.
    ns::UserNotification* deliverSleepIssue(const QString& sessionID)
    {
        userNotification banner;
        banner.setTitle("Sleep issue detected");
        banner.setInformativeText("Your Mac woke right after it went to sleep.");
        banner.setUserInfoNSDictionary(sleepIssueInfo(2, sessionID).get());
        banner.deliverNotification();
        // The returned pointer remains usable after banner is destroyed because the centre and
        // presenter still hold the notification.
        return ns::cast<ns::UserNotification>(banner.Handle());
    }

    ns::RecordingUserNotificationPresenter* recorder;
};

TEST_F(UserNotificationsTest, ActivatingABannerReachesTheDelegateWithItsUserInformation)
{
    BannerDelegate app;
    userNotifications::registerDelegate(&app);
    ns::UserNotification* native = deliverSleepIssue("0F5C7E1A-1111-2222-3333-444455556666");
    ASSERT_EQ(recorder->presented().size(), 1u);
    EXPECT_EQ(recorder->presented()[0].get(), native);
    EXPECT_EQ(app.asked, QStringList({"Sleep issue detected"}));
    EXPECT_EQ(native->retainCount(), 2) << "the centre and its presenter keep the banner after its wrapper is gone";

    // Simulates a click on the banner body; the delegate reads type and sessionID back from the
    // banner's userInfo.
    center()->activate(native, ns::UserNotification::ActivationTypeContentsClicked);
    ASSERT_EQ(app.activated.size(), 1u);
    const auto& activation = app.activated[0];
    EXPECT_EQ(activation.title, "Sleep issue detected");
    EXPECT_EQ(activation.text, "Your Mac woke right after it went to sleep.");
    EXPECT_EQ(activation.type, 2);
    EXPECT_EQ(activation.sessionID, "0F5C7E1A-1111-2222-3333-444455556666");
    EXPECT_EQ(activation.activationType, userNotifications::NSUserNotificationActivationTypeContentsClicked);
    EXPECT_FALSE(activation.action);
}

TEST_F(UserNotificationsTest, TheDelegateDecidesWhetherABannerIsPresented)
{
    BannerDelegate app;
    app.answer = false;
    userNotifications::registerDelegate(&app);
    ns::UserNotification* native = deliverSleepIssue("A");
    // With answer false the banner is delivered to the centre but never presented.
    EXPECT_TRUE(recorder->presented().empty());
    EXPECT_EQ(center()->deliveredNotifications().back().get(), native);

    app.answer = true;
    // Wraps the already delivered native notification, retaining it, so removeFromDisplay acts on
    // that banner.
    userNotification banner(native, true);
    banner.removeFromDisplay();
    EXPECT_TRUE(std::none_of(center()->deliveredNotifications().begin(), center()->deliveredNotifications().end(),
                             [native](const auto& delivered) { return delivered.get() == native; }));
}

TEST_F(UserNotificationsTest, CallsForADelegateThatHasGoneAreLoggedAndAnsweredNo)
{
    auto app = std::make_unique<BannerDelegate>();
    userNotifications::registerDelegate(app.get());
    // The centre's native delegate object is kept so the expected log lines can be built from its
    // address.
    auto* native = dynamic_cast<ns::Object*>(center()->delegate());
    ASSERT_TRUE(native);
    // Once the app is destroyed, both delegate calls are logged and answered no, so the banner is
    // not presented.
    app.reset();

    LogCapture log;
    deliverSleepIssue("B");
    EXPECT_TRUE(recorder->presented().empty());
    center()->activate(center()->deliveredNotifications().back().get(), ns::UserNotification::ActivationTypeContentsClicked);
    const QString address = QString::number(quintptr(native));
    // Each line ends with the native delegate's pointer written in decimal by QString::number.
    EXPECT_EQ(log.lines(), QStringList({"userNotifications.shouldPresentNotification failed to forward: KLNoteCenterDeleagte " + address,
                                        "userNotifications.didActivateNotification failed to forward: KLNoteCenterDeleagte " + address}));
}

TEST_F(UserNotificationsTest, ASecondRegistrationTakesOverTheCentre)
{
    BannerDelegate first, second;
    userNotifications::registerDelegate(&first);
    // The second registration replaces the first, so only second is asked.
    userNotifications::registerDelegate(&second);
    deliverSleepIssue("C");
    EXPECT_TRUE(first.asked.isEmpty());
    EXPECT_EQ(second.asked.size(), 1);
}

TEST_F(UserNotificationsTest, AdditionalActionsAndTheWayABannerWasActivated)
{
    BannerDelegate app;
    userNotifications::registerDelegate(&app);
    userNotification banner;
    banner.setTitle("The application quit unexpectedly");
    banner.setActionButtonTitle("Report");
    // An empty list leaves additionalActions empty; the next call stores two actions in order.
    banner.setAdditionalActions({});
    auto* native = ns::cast<ns::UserNotification>(banner.Handle());
    EXPECT_TRUE(native->additionalActions.empty());
    banner.setAdditionalActions({{"later", "Later"}, {"never", "Never"}});
    ASSERT_EQ(native->additionalActions.size(), 2u);
    banner.deliverNotification();

    // Activates through the second action, so the delegate receives never and Never.
    center()->activate(native, ns::UserNotification::ActivationTypeAdditionalActionClicked,
                       native->additionalActions[1].get());
    ASSERT_EQ(app.activated.size(), 1u);
    EXPECT_EQ(app.activated[0].activationType, userNotifications::NSUserNotificationActivationTypeAdditionalActionClicked);
    EXPECT_EQ(app.activated[0].action, std::make_optional(QPair<QString, QString>("never", "Never")));
    // Activation leaves the action button title set earlier unchanged.
    EXPECT_EQ(banner.actionButtonTitle(), "Report");
}

TEST_F(UserNotificationsTest, AWrapperOfSomethingElseReadsEmpty)
{
    const auto text = ns::make<ns::String>("not a notification");
    // When the wrapped object is a String, setters do nothing and getters return empty or none
    // values.
    userNotification wrapper(text.get(), true);
    wrapper.setTitle("ignored");
    wrapper.setAdditionalActions({{"a", "A"}});
    EXPECT_EQ(wrapper.title(), "");
    EXPECT_EQ(wrapper.activationType(), userNotifications::NSUserNotificationActivationTypeNone);
    EXPECT_FALSE(wrapper.additionalActivationAction());
    EXPECT_EQ(wrapper.userInfoNSDictionary(), nullptr);
}

TEST_F(UserNotificationsTest, TheNewerNotificationApiSwitchLeavesTheCentreAlone)
{
    BannerDelegate app;
    userNotifications::registerDelegate(&app);
    userNotifications::useUNUserNotifications = true;
    const auto before = center()->deliveredNotifications().size();
    userNotification banner;
    // With the switch on, a new userNotification has no native handle and delivering it adds
    // nothing to the centre.
    EXPECT_EQ(banner.Handle(), nullptr);
    banner.deliverNotification();
    EXPECT_EQ(center()->deliveredNotifications().size(), before);
}

TEST_F(UserNotificationsTest, TheRecordingPresenterLogsOnce)
{
    BannerDelegate app;
    userNotifications::registerDelegate(&app);
    LogCapture log;
    deliverSleepIssue("D");
    deliverSleepIssue("E");
    EXPECT_EQ(recorder->presented().size(), 2u);
    // Two presentations produce a single log line.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("userNotifications ")) << log.lines()[0].toStdString();
}

}
