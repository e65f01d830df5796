/*
 * Sends newline-terminated compact JSON requests over the state folder's local socket and blocks
 * until the reply with the same id arrives. connectToProgram() must succeed before post() or
 * refresh(), and both of those go through request(), which numbers each message from nextId_.
 */
#include "platform/SimulatedMacClient.h"

#include "platform/SimRoot.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <algorithm>

namespace platform {

namespace {
constexpr int kConnectMilliseconds = 2000;
// The program's handlers run synchronously (the session start runs pmset), so this is
// generous.
constexpr int kAcknowledgeMilliseconds = 60000;
}

bool SimulatedMacClient::connectToProgram(QString* error)
{
    // An empty name means no socket location could be derived for this folder, so no connection is
    // attempted.
    const QString name = controllerSocketName(root_);
    if (name.isEmpty()) {
        *error = QStringLiteral("no private runtime folder in which to reach Nocturo (set XDG_RUNTIME_DIR)");
        return false;
    }
    socket_.connectToServer(name);
    if (socket_.waitForConnected(kConnectMilliseconds))
        return true;
    *error = QStringLiteral("no Nocturo is running on the simulated Mac at %1 (nothing listens on its socket); "
                            "start Nocturo first")
                 .arg(root_);
    return false;
}

bool SimulatedMacClient::post(const QString& name, const QVariantMap& userInfo, QString* error)
{
    return request(QJsonObject{{"post", name}, {"userInfo", QJsonObject::fromVariantMap(userInfo)}}, error);
}

bool SimulatedMacClient::refresh(QString* error)
{
    return request(QJsonObject{{"refresh", true}}, error);
}

bool SimulatedMacClient::request(QJsonObject message, QString* error)
{
    const int id = nextId_++;
    message.insert("id", id);
    socket_.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    // waitForBytesWritten can report false even though nothing is left to write, so only bytes
    // still pending count as a lost connection.
    if (!socket_.waitForBytesWritten(kConnectMilliseconds) && socket_.bytesToWrite() > 0) {
        *error = QStringLiteral("lost Nocturo while sending: %1").arg(socket_.errorString());
        return false;
    }
    QDeadlineTimer deadline(kAcknowledgeMilliseconds);
    while (!deadline.hasExpired()) {
        while (socket_.canReadLine()) {
            const QJsonObject reply = QJsonDocument::fromJson(socket_.readLine()).object();
            // Replies for other ids are skipped. So are lines that are not JSON objects or carry
            // no id, because they read as id 0 and ids start at 1.
            if (reply.value("id").toInt() != id)
                continue;
            if (reply.value("ack").toBool())
                return true;
            *error = QStringLiteral("Nocturo refused the request: %1").arg(reply.value("error").toString());
            return false;
        }
        if (socket_.state() != QLocalSocket::ConnectedState) {
            *error = QStringLiteral("Nocturo went away before it acknowledged %1")
                         .arg(message.value("post").toString(QStringLiteral("the request")));
            return false;
        }
        // Waits at most a second at a time so that a dropped connection is noticed between reads;
        // with 300 ms left it waits 300 ms.
        socket_.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
    }
    *error = QStringLiteral("Nocturo did not acknowledge %1 within %2 seconds")
                 .arg(message.value("post").toString(QStringLiteral("the request")))
                 .arg(kAcknowledgeMilliseconds / 1000);
    return false;
}

}
