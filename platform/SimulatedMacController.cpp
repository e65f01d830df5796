/*
 * Serves sleep and wake requests on a local socket that only this user's processes can reach,
 * handling one JSON line at a time per client. A "post" request runs beforePost, posts the
 * notification and marks the socket busy. Its acknowledgement is written only after a settle delay
 * and once this process's `log` children have attached (or the wait has run out), and then the
 * lines buffered meanwhile are served. A "refresh" request runs beforePost and is acknowledged at
 * once.
 */
#include "platform/SimulatedMacController.h"

#include "platform/LogTool.h"
#include "platform/SimRoot.h"
#include "platform/WorkspaceNotifications.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <unistd.h>

namespace platform {

namespace {

// Deferred work of the handlers (the tracker starts a sleep 10 ms after the screens
// sleep) runs before the acknowledgement.
constexpr int kSettleMilliseconds = 50;
constexpr int kAttachPollMilliseconds = 20;
// A `log stream` that has not attached by then is not waited for any longer.
constexpr int kAttachLimitMilliseconds = 3000;

// Reads at most 4096 bytes. A file that cannot be opened, such as one of a process that has ended,
// gives an empty array, which has no ')' and so is skipped.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

}

SimulatedMacController::SimulatedMacController(const QString& root, std::function<void()> beforePost,
                                               QObject* parent)
    : QObject(parent), root_(root), beforePost_(std::move(beforePost)), server_(new QLocalServer(this))
{
    // Only this user's processes may drive the program's sleep and wake.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SimulatedMacController::accept);
}

SimulatedMacController::~SimulatedMacController() = default;

bool SimulatedMacController::listen(QString* error)
{
    const QString name = controllerSocketName(root_);
    QLocalSocket probe;
    probe.connectToServer(name);
    // A server that answers within 200 ms means a live program holds the name. The probe must come
    // before removeServer, which would otherwise delete that program's socket.
    if (probe.waitForConnected(200)) {
        *error = QStringLiteral("another Nocturo already runs on the simulated Mac at %1").arg(root_);
        return false;
    }
    QLocalServer::removeServer(name);   // left behind by a program that ended abruptly
    if (!server_->listen(name)) {
        *error = QStringLiteral("cannot listen on %1: %2").arg(name, server_->errorString());
        return false;
    }
    return true;
}

void SimulatedMacController::accept()
{
    // Takes every pending connection; each socket deletes itself once it disconnects and starts
    // out not busy.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
        socket->setProperty("busy", false);
    }
}

void SimulatedMacController::serve(QLocalSocket* socket)
{
    // One message at a time per client: the next waits for the previous acknowledgement.
    while (!socket->property("busy").toBool() && socket->canReadLine()) {
        const QByteArray line = socket->readLine();
        QJsonParseError parseError;
        const QJsonDocument message = QJsonDocument::fromJson(line, &parseError);
        // A line that is not a JSON object gets an error reply without an id, and reading goes on
        // with the next line.
        if (!message.isObject()) {
            socket->write(QJsonDocument(QJsonObject{{"error", "not a JSON object"}}).toJson(QJsonDocument::Compact) +
                          '\n');
            continue;
        }
        handle(socket, message.object());
    }
}

void SimulatedMacController::handle(QLocalSocket* socket, const QJsonObject& message)
{
    QJsonObject reply{{"id", message.value("id")}};
    if (message.contains("post")) {
        const QString name = message.value("post").toString();
        if (beforePost_)
            beforePost_();
        // Busy stops the loop in serve(), so later lines wait in the socket's buffer until this
        // post is acknowledged.
        socket->setProperty("busy", true);
        WorkspaceNotifications::shared().post(name, message.value("userInfo").toObject().toVariantMap());
        reply.insert("ack", true);
        acknowledgeWhenSettled(socket, reply);
        return;
    }
    if (message.value("refresh").toBool()) {
        if (beforePost_)
            beforePost_();
        reply.insert("ack", true);
    } else {
        reply.insert("error", "unknown request");
    }
    // Refresh and unknown requests are answered at once and keep the request's id.
    socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
}

void SimulatedMacController::acknowledgeWhenSettled(QLocalSocket* socket, const QJsonObject& reply)
{
    const QPointer<QLocalSocket> guarded(socket);
    // The deadline covers the settle delay plus the attach limit, so the acknowledgement goes out
    // at most about 3050 ms after the post, whether or not the streams have attached.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + kSettleMilliseconds + kAttachLimitMilliseconds;
    QTimer::singleShot(kSettleMilliseconds, this,
                       [this, guarded, reply, deadline] { acknowledgeWhenAttached(guarded, reply, deadline); });
}

void SimulatedMacController::acknowledgeWhenAttached(const QPointer<QLocalSocket>& socket, const QJsonObject& reply,
                                                     qint64 deadline)
{
    // The client may have disconnected meanwhile and its socket been deleted; then nothing is
    // sent.
    if (!socket)
        return;
    if (!logStreamsAttached() && QDateTime::currentMSecsSinceEpoch() < deadline) {
        QTimer::singleShot(kAttachPollMilliseconds, this,
                           [this, socket, reply, deadline] { acknowledgeWhenAttached(socket, reply, deadline); });
        return;
    }
    // Clearing busy and calling serve() resumes any request that arrived while this one waited.
    socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
    socket->setProperty("busy", false);
    serve(socket);
}

bool SimulatedMacController::logStreamsAttached() const
{
    // A `log stream` that this program started at sleep must follow powerd.log before
    // nocturo-sim writes the night's lines, or it would miss them.
    const qint64 self = ::getpid();
    // Each numeric /proc entry is a process; it counts only when its parent is this process and
    // its command is `log`.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QByteArray stat = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // The command sits in parentheses and may itself contain ')', so the last one ends it.
        // After ") " come the state and the parent pid: "1234 (log) S 999 ..." gives fields "S"
        // and "999".
        const qsizetype commandEnd = stat.lastIndexOf(')');
        if (commandEnd < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(commandEnd + 2).split(' ');
        if (fields.size() < 2 || fields.at(1).toLongLong() != self)
            continue;
        if (stat.mid(stat.indexOf('(') + 1, commandEnd - stat.indexOf('(') - 1) != "log")
            continue;
        // A child counts as attached once its marker file exists or it is a zombie. With no such
        // children the answer is true.
        if (!QFileInfo::exists(logStreamMarker(root_, pid)) && fields.at(0) != "Z")
            return false;
    }
    return true;
}

}
