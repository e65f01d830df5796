// The program's end of nocturo-sim's connection, driven by a raw client socket so that
// the test decides when the client goes away.
#include "platform/SimRoot.h"
#include "platform/SimulatedMacController.h"
#include "platform/WorkspaceNotifications.h"

#include "SimTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// The controller's reply to the request numbered `id`, or an empty object.
QJsonObject replyTo(QLocalSocket& client, int id)
{
    QJsonObject reply;
    waitFor([&] {
        while (client.canReadLine()) {
            const QJsonObject line = QJsonDocument::fromJson(client.readLine()).object();
            if (line.value("id").toInt() == id)
                reply = line;
        }
        return !reply.isEmpty();
    });
    return reply;
}

void send(QLocalSocket& client, const QJsonObject& message)
{
    client.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    client.flush();
}

// Whether a process of the user `uid` that asks the controller at `socketPath` for a
// refresh is acknowledged. The child uses plain system calls only: it is forked from a
// process with threads.
bool acknowledgesUser(const QString& socketPath, uid_t uid)
{
    const QByteArray path = QFile::encodeName(socketPath);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(1);
        const char request[] = "{\"id\":1,\"refresh\":true}\n";
        if (::write(fd, request, sizeof request - 1) != sizeof request - 1)
            ::_exit(1);
        pollfd readable = {fd, POLLIN, 0};
        char reply[256];
        const ssize_t size = ::poll(&readable, 1, 10000) == 1 ? ::read(fd, reply, sizeof reply) : 0;
        ::_exit(size > 0 && ::memmem(reply, size_t(size), "\"ack\":true", 10) ? 0 : 1);
    }
    int status = 0;
    // This process goes on serving the controller while the child waits for its answer.
    waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}

TEST(Controller, OutlivesAClientThatLeavesWhileAHandlerRunsANestedLoop)
{
    // As when the program shows a modal dialog on going to sleep and nocturo-sim gives up
    // waiting (or is interrupted) before the dialog is closed.
    simtest::SimHome home;
    SimulatedMacController controller(home.root());
    QString error;
    ASSERT_TRUE(controller.listen(&error)) << error.toStdString();

    QLocalSocket client;
    client.connectToServer(controllerSocketName(home.root()));
    ASSERT_TRUE(client.waitForConnected(5000));

    bool dialogClosed = false;
    const int token = WorkspaceNotifications::shared().observe(kWillSleepNotification, [&](const QString&,
                                                                                            const QVariantMap&) {
        QEventLoop dialog;
        const QPointer<QLocalSocket> served = controller.findChild<QLocalSocket*>();
        ASSERT_TRUE(served);
        // The dialog's loop turns twice more once the connection has dropped, so whatever
        // the drop scheduled has run before the dialog closes.
        QObject::connect(served, &QLocalSocket::disconnected, &dialog, [&dialog] {
            QTimer::singleShot(0, &dialog, [&dialog] { QTimer::singleShot(0, &dialog, &QEventLoop::quit); });
        });
        QTimer::singleShot(10000, &dialog, &QEventLoop::quit);
        client.abort();
        dialog.exec();
        dialogClosed = true;
    });
    send(client, {{"id", 1}, {"post", kWillSleepNotification}});
    const bool served = waitFor([&] { return dialogClosed; });
    WorkspaceNotifications::shared().removeObserver(token);
    ASSERT_TRUE(served);

    // The controller serves the next nocturo-sim as before.
    QLocalSocket next;
    next.connectToServer(controllerSocketName(home.root()));
    ASSERT_TRUE(next.waitForConnected(5000));
    send(next, {{"id", 2}, {"refresh", true}});
    EXPECT_TRUE(replyTo(next, 2).value("ack").toBool());
}

TEST(Controller, ListensInTheUsersRuntimeFolderForTheUserAlone)
{
    simtest::SimHome home;
    SimulatedMacController controller(home.root());
    QString error;
    ASSERT_TRUE(controller.listen(&error)) << error.toStdString();

    // Not in the shared temporary folder, where another user could take the name first.
    const QFileInfo socket(controllerSocketName(home.root()));
    EXPECT_EQ(socket.absolutePath(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    EXPECT_TRUE(socket.exists());
    EXPECT_EQ(socket.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                       QFile::WriteUser | QFile::ExeUser),
              QFile::Permissions());

    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can act as another user";
    // Even when the runtime folder and the socket are opened to everybody, only the user's
    // own processes are served.
    for (const QString& path : {home.path(), socket.absolutePath(), socket.absoluteFilePath()})
        ASSERT_TRUE(QFile::setPermissions(path, QFile::Permissions(0x7777)));
    struct Case {
        uid_t uid;
        bool acknowledged;
    };
    const Case cases[] = {{::geteuid(), true}, {65534, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        EXPECT_EQ(acknowledgesUser(socket.absoluteFilePath(), c.uid), c.acknowledged);
    }
}
