/*
 * Keeps one running instance per user over a local socket. becomePrimary first probes the socket
 * name, then listens. A later start calls handOff, which encodes its absolute paths with
 * encodeRequest, sends them and waits in a local event loop for a one-byte acknowledgement. On the
 * primary, acceptConnections checks each peer's user id, arms a timeout and passes buffered bytes
 * to readRequest. readRequest decodes them with decodeRequest, acknowledges, and emits
 * openDocuments or reopen. documentArguments picks the document paths out of a command line.
 */
#include "app/DocumentHandoff.h"

#include "kit/KIVSystem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <sys/socket.h>
#include <unistd.h>

namespace handoff {

namespace {

// Four-byte request kinds. encodeRequest picks the reopen kind exactly when the path list is
// empty.
const QByteArray kOpenDocuments = QByteArrayLiteral("odoc");
const QByteArray kReopen = QByteArrayLiteral("rapp");

// Writes a length as four big-endian bytes. This prefix is used both for the whole message body
// and for each path inside it.
void appendLength(QByteArray& into, qsizetype length)
{
    char bytes[4];
    qToBigEndian(quint32(length), bytes);
    into.append(bytes, 4);
}

// The caller must make sure four bytes exist at offset; decodeRequest checks the remaining size
// before each call.
quint32 lengthAt(const QByteArray& bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

DecodedRequest malformedRequest(const QString& why)
{
    DecodedRequest result;
    result.status = DecodedRequest::Status::Malformed;
    result.error = why;
    return result;
}

}

// Example: {"/a"} gives the body "odoc", 00 00 00 02, "/a" (10 bytes), prefixed by 00 00 00 0A for
// 14 bytes in all. An empty list gives "rapp" behind 00 00 00 04. Paths are not checked or capped
// here; only the decoder enforces the limits.
QByteArray encodeRequest(const QStringList& paths)
{
    QByteArray body = paths.isEmpty() ? kReopen : kOpenDocuments;
    for (const QString& path : paths) {
        const QByteArray utf8 = path.toUtf8();
        appendLength(body, utf8.size());
        body += utf8;
    }
    QByteArray message;
    appendLength(message, body.size());
    return message + body;
}

DecodedRequest decodeRequest(const QByteArray& bytes)
{
    // A default DecodedRequest has status Incomplete, so fewer than four bytes just means waiting
    // for more.
    if (bytes.size() < 4)
        return {};
    const quint32 length = lengthAt(bytes, 0);
    // The announced length is checked before waiting for the body, so an oversized message is
    // refused at once instead of being buffered.
    if (length > quint32(kMaxMessageBytes))
        return malformedRequest(QStringLiteral("a message of %1 bytes").arg(length));
    if (bytes.size() < 4 + qsizetype(length))
        return {};
    // Only the first message is decoded; any bytes after it are left alone and consumed tells the
    // caller where it ended.
    const QByteArray body = bytes.mid(4, length);
    DecodedRequest result;
    const QByteArray kind = body.left(4);
    if (kind == kReopen) {
        if (body.size() != 4)
            return malformedRequest(QStringLiteral("a reopen request with paths"));
        result.reopen = true;
    } else if (kind == kOpenDocuments) {
        qsizetype offset = 4;
        // Each path record is a four-byte length and that many bytes. The loop must land exactly
        // on the body's end; a short tail is malformed.
        while (offset < body.size()) {
            if (body.size() - offset < 4)
                return malformedRequest(QStringLiteral("a cut path length"));
            const quint32 pathLength = lengthAt(body, offset);
            offset += 4;
            // The remaining-bytes subtraction cannot go below zero here, because the four length
            // bytes were just shown to fit.
            if (pathLength > quint32(kMaxPathBytes) || pathLength > quint32(body.size() - offset))
                return malformedRequest(QStringLiteral("a path of %1 bytes").arg(pathLength));
            const QByteArray utf8 = body.mid(offset, pathLength);
            offset += pathLength;
            // The decoder is stateless and checked with hasError, so any invalid UTF-8 sequence
            // fails the whole request.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString path = decoder(utf8);
            if (decoder.hasError())
                return malformedRequest(QStringLiteral("a path that is not UTF-8"));
            // Unusable paths are counted instead of failing the request. cleanPath turns
            // "/a/./b/../c" into "/a/c".
            if (path.isEmpty() || path.contains(QChar(0)) || !QDir::isAbsolutePath(path)) {
                ++result.droppedPaths;
                continue;
            }
            result.paths << QDir::cleanPath(path);
        }
        // An odoc request with no path records is malformed. One whose paths were all dropped is
        // still Complete, with an empty list.
        if (result.paths.isEmpty() && result.droppedPaths == 0)
            return malformedRequest(QStringLiteral("an open request without paths"));
    } else {
        return malformedRequest(QStringLiteral("an unknown request"));
    }
    result.status = DecodedRequest::Status::Complete;
    // For the 14-byte {"/a"} example, consumed is 14.
    result.consumed = 4 + qsizetype(length);
    return result;
}

}

namespace {

// The single byte readRequest writes and handOff compares.
constexpr char kAcknowledgement = 'A';
// A peer that connects and then says nothing, or too little, is not waited for longer.
constexpr int kPeerTimeoutMs = 5000;

// Reads the connecting process's credentials with SO_PEERCRED. If they cannot be read, the peer is
// treated as another user.
bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

}

DocumentHandoff::DocumentHandoff(QObject* parent) : DocumentHandoff(defaultServerName(), parent) {}

DocumentHandoff::DocumentHandoff(const QString& serverName, QObject* parent)
    : QObject(parent), serverName_(serverName)
{
}

DocumentHandoff::~DocumentHandoff() = default;

QString DocumentHandoff::defaultServerName()
{
    // For user id 1000 the name is "com.kelvane.nocturo-1000". With NOCTURO_SIM_ROOT set, it gains
    // '-' and the first 16 hex digits of the SHA-256 of the cleaned absolute root.
    QString name = QStringLiteral("com.kelvane.nocturo-%1").arg(getuid());
    const QString simRoot = qEnvironmentVariable("NOCTURO_SIM_ROOT");
    if (!simRoot.isEmpty()) {
        // A digest keeps the name short: a socket's path has little over 100 bytes.
        const QByteArray root = QDir::cleanPath(QDir(simRoot).absolutePath()).toUtf8();
        name += u'-' + QString::fromLatin1(QCryptographicHash::hash(root, QCryptographicHash::Sha256).toHex().left(16));
    }
    // The runtime folder belongs to the user alone (Qt checks its owner and mode).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a usable runtime folder the bare name is returned, and QLocalServer and QLocalSocket
    // resolve it in their own default location.
    if (runtime.isEmpty() || !QDir().mkpath(runtime))
        return name;
    return QDir(runtime).filePath(name);
}

bool DocumentHandoff::becomePrimary()
{
    // Repeated calls are harmless once this object already listens.
    if (server_)
        return true;
    // Asked first: with access options Qt puts its new socket in place of an existing one,
    // so listening alone would not notice a running primary.
    QLocalSocket probe;
    probe.connectToServer(serverName_);
    // An answer within one second means another instance is primary.
    if (probe.waitForConnected(1000))
        return false;
    if (QFileInfo::exists(serverName_)) {
        // Nobody answers: the socket of an instance that ended without closing it.
        KIV::log(QStringLiteral("DocumentHandoff takes over the stale socket %1").arg(serverName_));
        QLocalServer::removeServer(serverName_);
    }
    auto server = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket file to its owner; acceptConnections adds a user id check
    // on each peer.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName_)) {
        KIV::log(QStringLiteral("DocumentHandoff cannot listen on %1: %2").arg(serverName_, server->errorString()));
        return false;
    }
    // server_ is set only after listen succeeds, so isPrimary stays false on every failure path.
    connect(server.get(), &QLocalServer::newConnection, this, &DocumentHandoff::acceptConnections);
    server_ = std::move(server);
    return true;
}

void DocumentHandoff::acceptConnections()
{
    // One newConnection signal can stand for several pending connections, so all of them are
    // taken.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Accepted sockets delete themselves once they disconnect, after an acknowledgement, an
        // abort or the timeout.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            KIV::log(QStringLiteral("DocumentHandoff refuses a peer of another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The socket is the timer's context, so the timer goes away with a socket that was already
        // deleted.
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] {
            KIV::log(QStringLiteral("DocumentHandoff drops a peer that sent no whole request"));
            socket->abort();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // Bytes may have arrived before the readyRead connection existed, so they are read at
        // once.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void DocumentHandoff::readRequest(QLocalSocket* socket)
{
    // One request per connection: what the peer sent so far stays in the socket's buffer
    // until the whole message is there.
    const QByteArray pending = socket->peek(socket->bytesAvailable());
    const handoff::DecodedRequest request = handoff::decodeRequest(pending);
    using Status = handoff::DecodedRequest::Status;
    if (request.status == Status::Incomplete)
        return;
    if (request.status == Status::Malformed) {
        KIV::log(QStringLiteral("DocumentHandoff drops a malformed request: %1").arg(request.error));
        socket->abort();
        return;
    }
    // Removes exactly the message. Disconnecting readyRead makes any later bytes on this
    // connection be ignored.
    socket->read(request.consumed);
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    if (request.droppedPaths > 0)
        KIV::log(QStringLiteral("DocumentHandoff drops %1 path(s) that are not absolute").arg(request.droppedPaths));
    // The acknowledgement goes out before the signals are emitted, so the sender's wait does not
    // depend on how the documents are handled.
    socket->write(&kAcknowledgement, 1);
    socket->flush();
    socket->disconnectFromServer();

    if (request.reopen) {
        emit reopen();
        return;
    }
    QList<QFileInfo> files;
    for (const QString& path : request.paths)
        files << QFileInfo(path);
    // A request whose paths were all dropped emits nothing.
    if (!files.isEmpty())
        emit openDocuments(files);
}

bool DocumentHandoff::handOff(const QStringList& paths, int timeoutMs)
{
    // Relative paths are resolved against this process's working directory, which the primary does
    // not share.
    QStringList absolute;
    for (const QString& path : paths)
        absolute << QFileInfo(path).absoluteFilePath();

    QLocalSocket socket;
    QEventLoop loop;
    bool acknowledged = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The request is written only once the connection is up.
    connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(handoff::encodeRequest(absolute)); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        acknowledged = socket.read(1) == QByteArray(1, kAcknowledgement);
        loop.quit();
    });
    // PeerClosedError can arrive while the acknowledgement is still unread. The loop keeps running
    // so readyRead can deliver it.
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError error) {
        // The primary closes the connection right after its acknowledgement.
        if (error != QLocalSocket::PeerClosedError || socket.bytesAvailable() == 0)
            loop.quit();
    });
    timeout.start(timeoutMs);
    socket.connectToServer(serverName_);
    // connectToServer can fail at once and leave the socket unconnected; then the loop is not
    // entered.
    if (socket.state() != QLocalSocket::UnconnectedState)
        loop.exec();
    // Catches an acknowledgement that arrived but was not read when the loop quit.
    if (!acknowledged && socket.bytesAvailable() > 0)
        acknowledged = socket.read(1) == QByteArray(1, kAcknowledgement);
    if (!acknowledged)
        KIV::log(QStringLiteral("DocumentHandoff: no running Nocturo took the documents"));
    return acknowledged;
}

// Index 0, the program's path, is skipped. Example: {"nocturo", "-style", "fusion", "--x=1",
// "a.rpt", "--", "-b"} skips "-style" with its value "fusion" and skips "--x=1". It returns
// "a.rpt" made absolute, and "-b" as a document because it comes after "--".
QStringList documentArguments(const QStringList& arguments)
{
    // Qt's own options that take a value in the next argument.
    static const QStringList kOptionsWithValue{
        QStringLiteral("-platform"),      QStringLiteral("-platformpluginpath"), QStringLiteral("-platformtheme"),
        QStringLiteral("-plugin"),        QStringLiteral("-qwindowgeometry"),    QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"),  QStringLiteral("-style"),              QStringLiteral("-stylesheet"),
        QStringLiteral("-session"),       QStringLiteral("-display"),            QStringLiteral("-geometry"),
        QStringLiteral("-title"),         QStringLiteral("-name"),               QStringLiteral("-widgetcount"),
        QStringLiteral("-qmljsdebugger"), QStringLiteral("-font"),               QStringLiteral("-fn"),
        QStringLiteral("-bg"),            QStringLiteral("-background"),         QStringLiteral("-fg"),
        QStringLiteral("-foreground"),    QStringLiteral("-btn"),                QStringLiteral("-button"),
        QStringLiteral("-visual"),        QStringLiteral("-ncols"),              QStringLiteral("-cmap"),
        QStringLiteral("-im"),            QStringLiteral("-inputstyle"),
    };
    QStringList documents;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.isEmpty())
            continue;
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(u'-')) {
            // "--style=fusion" becomes the option "-style". Because the argument holds '=', its
            // value is not taken from the next argument.
            QString option = argument.section(u'=', 0, 0);
            if (option.startsWith(QLatin1String("--")))
                option.remove(0, 1);
            if (!argument.contains(u'=') && kOptionsWithValue.contains(option))
                ++i;
            continue;
        }
        documents << QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
    }
    return documents;
}
