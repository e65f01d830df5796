// The program's end of nocturo-sim's connection, driven by a raw client socket so that
// the test decides when the client goes away.
#include "platform/SimRoot.h"
#include "platform/SimulatedMacController.h"
#include "platform/WorkspaceNotifications.h"

#include "SimTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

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
