/*
 * Tests the desktop notification presenter against a fake notification service on a private D-Bus
 * session bus. The fixture starts a dbus-daemon with its own config and opens two connections: one
 * owns the notification service name and exports FakeNotificationServer, and the presenter uses
 * the other. The presenter is installed in a notification center whose delegate records
 * activations. Tests deliver notifications through the center and wait until the presenter knows
 * each desktop id. They then play the desktop's side by emitting signals from the fake server or
 * by reading what it recorded. TearDown removes the presenter before dropping the connections and
 * killing the bus.
 */
#include "bridge/messaging/DesktopNotificationPresenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The desktop's notification service, as far as the program uses it.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One recorded Notify call; the replaced id, the icon and the hints are not kept.
    struct Notify {
        QString appName, summary, body;
        QStringList actions;
        int timeout;
    };
    std::vector<Notify> notified;
    std::vector<uint> closed;

public slots:
    // Matches the Notify method of the notification interface so that the exported slot answers
    // the presenter's calls; ids start at 101 and rise by one per call, so they never reach an
    // unissued id like the 999 used below.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int timeout)
    {
        notified.push_back({appName, summary, body, actions, timeout});
        return uint(100 + notified.size());
    }
    void CloseNotification(uint id) { closed.push_back(id); }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

class Delegate : public ns::UserNotificationCenterDelegate {
public:
    bool shouldPresentNotification(ns::UserNotificationCenter*, ns::UserNotification*) override { return true; }
    void didActivateNotification(ns::UserNotificationCenter*, ns::UserNotification* notification) override
    {
        // Reads the session id from the notification's userInfo; a missing or non-string value is
        // recorded as an empty string.
        const auto* session = ns::cast<ns::String>(notification->userInfo->valueForKey("sessionID"));
        activations.push_back({notification->activationType(), session ? session->string() : QString()});
    }
    std::vector<std::pair<ns::UserNotification::ActivationType, QString>> activations;
};

// Runs the event loop, waiting up to 50 ms at a time, until the condition holds or 10 seconds
// pass, so that queued D-Bus replies and signals get delivered while it waits.
bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// A session bus of the test's own, with the fake service on one connection and the
// program on another.
class DesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        // Without the daemon the whole test is skipped rather than failed.
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // An ordinary desktop has a notification daemon that the bus can start on demand.
        const QString services = folder_.filePath("data/dbus-1/services");
        ASSERT_TRUE(QDir().mkpath(services));
        // The service file's Exec is /bin/false, and the presenter must still report the service
        // as unavailable until the fake registers the name.
        QFile desktopDaemon(services + "/org.freedesktop.Notifications.service");
        ASSERT_TRUE(desktopDaemon.open(QIODevice::WriteOnly));
        desktopDaemon.write("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/false\n");
        desktopDaemon.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The daemon runs with XDG_DATA_HOME set to the test's data folder, where the service file
        // was written.
        environment.insert("XDG_DATA_HOME", folder_.filePath("data"));
        bus_.setProcessEnvironment(environment);

        // The bus reads no service folders of the machine or the user, so that only the
        // test's fake service can offer notifications.
        const QString config = folder_.filePath("bus.conf");
        QFile configFile(config);
        ASSERT_TRUE(configFile.open(QIODevice::WriteOnly));
        // The bus listens on a unix socket folder inside the temporary directory, with the path
        // HTML-escaped for the XML, and the policy lets any connection own names and send to any
        // destination.
        configFile.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                             .arg(folder_.path().toHtmlEscaped())
                             .toUtf8());
        configFile.close();
        // With --print-address the daemon writes its address as the first line of standard output,
        // which is read as soon as a whole line is ready.
        bus_.start(daemon, {"--config-file=" + config, "--nofork", "--print-address"});
        ASSERT_TRUE(bus_.waitForStarted());
        ASSERT_TRUE(waitFor([this] { return bus_.canReadLine(); }));
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        // Two named connections to the same bus, so the service and the presenter talk through
        // real D-Bus messages.
        server_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "notification-server"));
        client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "notification-client"));
        ASSERT_TRUE(server_->isConnected() && client_->isConnected());
        EXPECT_FALSE(DesktopNotificationPresenter::isAvailable(*client_)) << "nobody offers the service yet";
        // Exports every slot and signal of the fake at the standard object path, then claims the
        // service name, after which availability must turn true.
        server_->registerObject("/org/freedesktop/Notifications", &service,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        ASSERT_TRUE(server_->registerService("org.freedesktop.Notifications"));
        ASSERT_TRUE(DesktopNotificationPresenter::isAvailable(*client_));

        // The center takes ownership of the presenter, and the raw pointer is kept for desktopIdOf
        // checks; it stays valid until TearDown clears the presenter.
        auto made = std::make_unique<DesktopNotificationPresenter>(*client_);
        presenter = made.get();
        center->setPresenter(std::move(made));
        center->setDelegate(&delegate);
    }

    void TearDown() override
    {
        // The presenter goes first, while its connection still exists; then the connections are
        // dropped and disconnected by name before the bus is killed.
        center->setPresenter(nullptr);
        server_.reset();
        client_.reset();
        QDBusConnection::disconnectFromBus("notification-server");
        QDBusConnection::disconnectFromBus("notification-client");
        if (bus_.state() != QProcess::NotRunning) {
            bus_.kill();
            bus_.waitForFinished();
        }
    }

    // Fills every text field and a sessionID in userInfo, delivers through the center, and waits
    // until the presenter holds the desktop's id for the notification.
    ns::Ref<ns::UserNotification> deliver(const QString& sessionID)
    {
        auto notification = ns::make<ns::UserNotification>();
        notification->title = "Sleep issue detected";
        notification->subtitle = "Last night";
        notification->informativeText = "Your Mac woke 31 times an hour.";
        notification->actionButtonTitle = "Report";
        auto info = ns::make<ns::MutableDictionary>();
        info->setObject(ns::make<ns::String>(sessionID).get(), QStringLiteral("sessionID"));
        notification->userInfo = info;
        center->deliverNotification(notification.get());
        EXPECT_TRUE(waitFor([&] { return presenter->desktopIdOf(notification.get()).has_value(); }));
        return notification;
    }

    FakeNotificationServer service;
    Delegate delegate;
    ns::Ref<ns::UserNotificationCenter> center = ns::make<ns::UserNotificationCenter>();
    DesktopNotificationPresenter* presenter = nullptr;

private:
    QTemporaryDir folder_;
    QProcess bus_;
    QString address_;
    std::unique_ptr<QDBusConnection> server_, client_;
};

TEST_F(DesktopNotificationsTest, ABannerShowsItsTextsAndButtons)
{
    deliver("S1");
    ASSERT_EQ(service.notified.size(), 1u);
    const auto& shown = service.notified[0];
    EXPECT_EQ(shown.summary, "Sleep issue detected");
    // The subtitle and the informative text are joined by a newline into the body. The actions
    // list pairs keys with labels, giving the default action an empty label and the button the key
    // 'action'. A timeout of -1 is passed.
    EXPECT_EQ(shown.body, "Last night\nYour Mac woke 31 times an hour.");
    EXPECT_EQ(shown.actions, QStringList({"default", "", "action", "Report"}));
    EXPECT_EQ(shown.timeout, -1);
    EXPECT_FALSE(shown.appName.isEmpty());
}

TEST_F(DesktopNotificationsTest, ActionsReachTheDelegateWithTheBannersOwnUserInformation)
{
    const auto first = deliver("S1");
    const auto second = deliver("S2");
    const uint firstId = *presenter->desktopIdOf(first.get());
    const uint secondId = *presenter->desktopIdOf(second.get());

    struct Case {
        uint id;
        QString key;
        ns::UserNotification::ActivationType type;
        QString sessionID;
    };
    // The second banner is activated first, which checks that each id maps to its own
    // notification's userInfo; the key decides between a contents click and an action button
    // click.
    const Case cases[] = {
        {secondId, "default", ns::UserNotification::ActivationTypeContentsClicked, "S2"},
        {firstId, "action", ns::UserNotification::ActivationTypeActionButtonClicked, "S1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const size_t before = delegate.activations.size();
        emit service.ActionInvoked(c.id, c.key);
        ASSERT_TRUE(waitFor([&] { return delegate.activations.size() > before; }));
        EXPECT_EQ(delegate.activations.back(), std::make_pair(c.type, c.sessionID));
    }

    // A closed banner, or one the program never showed, activates nothing.
    emit service.NotificationClosed(firstId, 2);
    ASSERT_TRUE(waitFor([&] { return !presenter->desktopIdOf(first.get()); }));
    emit service.ActionInvoked(firstId, "default");
    emit service.ActionInvoked(999, "default");
    emit service.ActionInvoked(secondId, "default");
    ASSERT_TRUE(waitFor([&] { return delegate.activations.size() == 3; }));
    EXPECT_EQ(delegate.activations.back().second, "S2");
}

TEST_F(DesktopNotificationsTest, RemovingADeliveredBannerClosesIt)
{
    const auto shown = deliver("S1");
    const uint id = *presenter->desktopIdOf(shown.get());
    // Removing a shown notification must make the presenter call CloseNotification with that
    // desktop id.
    center->removeDeliveredNotification(shown.get());
    ASSERT_TRUE(waitFor([&] { return !service.closed.empty(); }));
    EXPECT_EQ(service.closed, std::vector<uint>({id}));

    // Withdrawn before the desktop has answered: closed as soon as its id arrives.
    auto early = ns::make<ns::UserNotification>();
    early->title = "early";
    // Delivered and removed at once, before the Notify reply arrives; the close is expected once
    // the id comes in, and no id is kept for the notification afterwards.
    center->deliverNotification(early.get());
    center->removeDeliveredNotification(early.get());
    ASSERT_TRUE(waitFor([&] { return service.closed.size() == 2; }));
    EXPECT_FALSE(presenter->desktopIdOf(early.get()));
}

}

#include "test_desktop_notifications.moc"
