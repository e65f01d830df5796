// The status item on a real tray: a private session bus with a stand-in of the desktop's
// StatusNotifierWatcher and a virtual display. A child process of this binary runs the
// application's side on that display; this process plays the desktop, waits for the
// item to register and activates it. Skipped where Xvfb, dbus-daemon or the xcb
// platform are missing.
#include "statusbar/statusBarHandler.h"
#include "statusbar/statusBarInfoWindow.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "fw/ui/Window.h"
#include "platform/FakeMac.h"
#include "support/StandardDefaultsScope.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Set by the parent test in the child's environment, so that one binary serves both roles: the
// parent test skips itself when the variable is present, and the child test skips itself when it
// is absent.
const char kChildMarker[] = "NOCTURO_TRAY_CHILD";

// The desktop's watcher: remembers the items that register.
class trayWatcherStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    // The exported properties answer with fixed values: a host is always reported as registered,
    // the protocol version is 0, and the item list is whatever has registered so far.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return items_; }

public slots:
    // Each call appends the given service name, duplicates included; the parent test sends
    // Activate to the first name in the list.
    void RegisterStatusNotifierItem(const QString& service) { items_ << service; }
    // Host registrations are accepted and otherwise ignored.
    void RegisterStatusNotifierHost(const QString& service) { (void)service; }

private:
    QStringList items_;
};

// Turns the event loop until `done` or the deadline; false at the deadline.
bool turnUntil(const std::function<bool()>& done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    // `done` is checked before the deadline, so a condition that already holds returns true even
    // with a zero timeout.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // The watcher's slots run from this thread's event loop, so bus calls only arrive while
        // events are processed; the 50 ms cap keeps each turn short enough for the deadline to be
        // checked often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// A started helper program, ended when the test is.
class helperProcess {
public:
    ~helperProcess()
    {
        // Ends the program politely with terminate first, falls back to kill after 3 s, then waits
        // once more so the process is reaped.
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(1000);
    }
    // The first line it prints, or empty when it prints none in time.
    QString start(const QString& program, const QStringList& arguments)
    {
        process.start(program, arguments);
        if (!process.waitForStarted(5000))
            return QString();
        QDeadlineTimer deadline(10000);
        // Waits in 100 ms slices until a whole line is buffered or 10 s pass; without a whole
        // line, readLine returns whatever partial output there is, or nothing.
        while (!process.canReadLine() && !deadline.hasExpired())
            process.waitForReadyRead(100);
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    QProcess process;
};

// The child is forced onto the xcb platform, so the test needs Qt's xcb plugin file in Qt's plugin
// folder.
bool xcbPlatformAvailable()
{
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    return QFileInfo::exists(plugins + QStringLiteral("/platforms/libqxcb.so"));
}

}

TEST(statusBarTrayTest, TheItemRegistersWithTheTrayAndAnActivationOpensThePopover)
{
    if (qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "the child's own run";
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (xvfb.isEmpty() || dbusDaemon.isEmpty() || !xcbPlatformAvailable())
        GTEST_SKIP() << "needs Xvfb, dbus-daemon and Qt's xcb platform";

    // Its own display and bus, so that no other test or desktop sees them.
    helperProcess display;
    // "-displayfd 1" makes Xvfb choose a free display and print its number on stdout, read here as
    // the first line. For example, "99" becomes DISPLAY ":99" for the child.
    const QString displayNumber = display.start(
        xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
               QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24")});
    ASSERT_FALSE(displayNumber.isEmpty()) << "Xvfb gave no display";
    helperProcess bus;
    // "--print-address=1" prints the bus address as the first line. "--nofork" keeps the daemon as
    // the QProcess's own child, so the helper's destructor can end it.
    const QString address = bus.start(
        dbusDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon gave no address";

    // A named connection of its own, so it can be dropped by that name at the end of the test.
    QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("statusbar-tray-desktop"));
    ASSERT_TRUE(connection.isConnected());
    trayWatcherStandIn watcher;
    // The object path and service name under which the item side looks up the watcher, on the
    // private bus only.
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    QProcess application;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildMarker), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + displayNumber);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    // The child inherits the rest of this process's environment, minus the variables that would
    // describe the parent's desktop or Wayland session.
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    application.setProcessEnvironment(environment);
    // Merged output lets a failure message show the child's whole test log.
    application.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same executable, filtered to the child test.
    application.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=statusBarTrayChild.*")});
    ASSERT_TRUE(application.waitForStarted(5000));

    // Also stops when the child exits early, so a crash fails the test at once instead of waiting
    // the full 20 s; the assertion then checks that an item did register.
    const bool registered = turnUntil(
        [&] { return !watcher.items().isEmpty() || application.state() == QProcess::NotRunning; }, 20000);
    ASSERT_TRUE(registered && !watcher.items().isEmpty()) << application.readAll().toStdString();

    QDBusMessage activate =
        QDBusMessage::createMethodCall(watcher.items().first(), QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    // The two arguments of Activate are x and y coordinates; the child's test does not depend on
    // them.
    activate.setArguments({40, 12});
    // Sent without waiting for a reply, because the parent must keep turning its own loop while
    // the child handles the call and exits.
    connection.asyncCall(activate);
    ASSERT_TRUE(turnUntil([&] { return application.state() == QProcess::NotRunning; }, 20000))
        << "the application did not finish";
    const QString output = QString::fromUtf8(application.readAll());
    EXPECT_EQ(application.exitCode(), 0) << output.toStdString();
    // A skipped child test still exits with 0 but prints "0 tests", so the exact count is checked
    // as well.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    QDBusConnection::disconnectFromBus(QStringLiteral("statusbar-tray-desktop"));
}

// The application's side, run only by the test above.
TEST(statusBarTrayChild, ShowsTheItemAndOpensThePopoverOnActivation)
{
    if (!qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "run by statusBarTrayTest";
    testsupport::TempHome home;
    testsupport::StandardDefaultsScope userDefaults;
    platform::FakeMac mac;
    // Writes kModeKey under kShowStatusItem in the scoped defaults before the handler is built, so
    // the handler sees the value when it starts.
    userDefaults.defaults->setInteger(statusBarHandler::kShowStatusItem, statusBarHandler::kModeKey);

    statusBarHandler handler;
    ASSERT_NE(handler.statusItem(), nullptr) << "the tray offers no item";
    // The popover counts as open when any open window is a statusBarInfoWindow.
    const auto popoverOpen = [] {
        for (fw::Window* window : fw::Window::openWindows())
            if (dynamic_cast<statusBarInfoWindow*>(window))
                return true;
        return false;
    };
    // Waits for the parent's Activate call; returning ends the child process, which is what the
    // parent waits for.
    EXPECT_TRUE(turnUntil(popoverOpen, 20000)) << "no popover after the activation";
}

#include "statusBarTrayTest.moc"
