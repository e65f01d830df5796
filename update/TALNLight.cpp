/*
 * Wraps a QNetworkAccessManager so that each request to URL becomes a reply (the Socket).
 * requests_ maps that reply to its attributes and to either an open output file or an in-memory
 * buffer. Reply signals run the handle methods, which check the map first, so a request ended by
 * destroySocket, flushCache or disconnect is ignored from then on. handleHeaders records
 * Last-Modified and Content-Length once per request, handleReadyRead stores body bytes within
 * maximumBodySize, and handleFinished settles the outcome. Each outcome goes through a virtual
 * event method that subclasses override and that by default forwards to the matching on-callback.
 */
#include "update/TALNLight.h"

#include "update/NetworkReplies.h"
#include "update/UpdateCrypto.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

TALNLight::TALNLight(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

TALNLight::~TALNLight()
{
    // Each live reply is cut off from this object's handlers before it goes to abortLater, so
    // nothing reports into an object being destroyed.
    const auto sockets = requests_.keys();
    for (Socket socket : sockets) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        abortLater(socket);
    }
}

void TALNLight::flushCache()
{
    // QNetworkAccessManager keeps no response cache unless given one; what a running
    // request would still report is forgotten with it.
    const auto sockets = requests_.keys();
    // The map is cleared first and the loop never goes through destroySocket, so
    // onConnectionChanged is not raised here.
    requests_.clear();
    for (Socket socket : sockets) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        abortLater(socket);
    }
    currentSocket_ = nullptr;
}

void TALNLight::getHeaders()
{
    // A HEAD is ended in handleHeaders right after its headers are reported, so it never reaches
    // handleFinished's body events.
    createNewSocket("HEAD", std::nullopt);
}

void TALNLight::getContent()
{
    createNewSocket("GET", std::nullopt);
}

void TALNLight::getFile(const QFileInfo& target)
{
    createNewSocket("GET", target);
}

bool TALNLight::validateSignedData(const QByteArray& blob, QByteArray& payload, QString& errorMessage)
{
    // Uses the signingPublicKey field as the hexadecimal DER key.
    return updateCrypto::validateSignedData(blob, signingPublicKey, payload, errorMessage);
}

void TALNLight::disconnect()
{
    // Only the most recent request is ended; any older ones still in requests_ keep running.
    if (currentSocket_)
        destroySocket(currentSocket_);
}

void TALNLight::createNewSocket(const QByteArray& method, const std::optional<QFileInfo>& target)
{
    auto request = std::make_shared<Request>();
    request->attributes.insert(QStringLiteral("command"), QString::fromLatin1(method));
    QByteArray sent = method;
    if (target) {
        // folderItem lets event handlers see which file a request writes to.
        request->attributes.insert(QStringLiteral("folderItem"), QVariant::fromValue(*target));
        sent = "GET";
        request->file = std::make_unique<QFile>(target->absoluteFilePath());
        // Truncate empties a file left from an earlier download. If opening fails, Error gets a
        // null socket and the file's error, and no request is sent or stored.
        if (!request->file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QVariantMap attributes = request->attributes;
            Error(nullptr, attributes, request->file->error(), request->file->errorString());
            return;
        }
    }
    QNetworkRequest httpRequest{QUrl(URL)};
    // sendCustomRequest sends the verb as given, so HEAD and GET share one path.
    Socket socket = manager_->sendCustomRequest(httpRequest, sent);
    requests_.insert(socket, request);
    // Raised for every new request, while destroySocket raises it only when the last one ends.
    if (onConnectionChanged)
        onConnectionChanged();
    connect(socket, &QNetworkReply::metaDataChanged, this, [this, socket] { handleHeaders(socket); });
    connect(socket, &QNetworkReply::readyRead, this, [this, socket] { handleReadyRead(socket); });
    connect(socket, &QNetworkReply::downloadProgress, this,
            [this, socket](qint64 received, qint64 total) { handleProgress(socket, received, total); });
    connect(socket, &QNetworkReply::finished, this, [this, socket] { handleFinished(socket); });
    // Only the newest request is current; destroySocket clears this whichever request it ended.
    currentSocket_ = socket;
}

void TALNLight::destroySocket(Socket socket)
{
    // remove returns 0 for an unknown reply, so ending the same request twice only clears
    // currentSocket_ again.
    if (requests_.remove(socket)) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        abortLater(socket);
        if (requests_.isEmpty() && onConnectionChanged)
            onConnectionChanged();
    }
    currentSocket_ = nullptr;
}

void TALNLight::handleHeaders(Socket socket)
{
    const auto request = requests_.value(socket);
    // metaDataChanged can fire more than once and handleFinished calls this again, so headersSeen
    // limits the report to one per request.
    if (!request || request->headersSeen)
        return;
    const QVariant status = socket->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status yet means no HTTP headers have arrived.
    if (!status.isValid())
        return;
    // A redirect's own headers are not the resource's.
    const int code = status.toInt();
    // Skipped, so Last-Modified and Content-Length are only taken from a response that is not a
    // redirect.
    if (code >= 300 && code < 400 && socket->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return;
    request->headersSeen = true;
    remoteModificationDate = QString::fromLatin1(socket->rawHeader("Last-Modified"));
    remoteContentSize = QString::fromLatin1(socket->rawHeader("Content-Length"));
    const QVariantMap attributes = request->attributes;
    const bool head = attributes.value(QStringLiteral("command")).toString() == QLatin1String("HEAD");
    // A declared Content-Length over the limit ends a GET before any body is stored, e.g. 6000000
    // against a limit of 5000000. A missing header converts to 0 and passes.
    if (!head && maximumBodySize > 0 && remoteContentSize.toLongLong() > maximumBodySize) {
        Error(socket, attributes, kBodyTooLarge, QStringLiteral("The response is larger than %1 bytes").arg(maximumBodySize));
        destroySocket(socket);
        return;
    }
    receivedHeaders(socket, attributes, socket->url().toString(), code);
    // The handler may have ended this request itself, so the map is checked before destroying it.
    if (requests_.contains(socket) && head)
        destroySocket(socket);
}

void TALNLight::handleReadyRead(Socket socket)
{
    const auto request = requests_.value(socket);
    if (!request)
        return;
    const QByteArray data = socket->readAll();
    // Counts what is already kept, so the limit covers the whole body even without a
    // Content-Length: with a limit of 100, 80 stored plus 30 arriving ends the request.
    const qint64 stored = request->file ? request->file->size() : request->content.size();
    if (maximumBodySize > 0 && stored + data.size() > maximumBodySize) {
        Error(socket, request->attributes, kBodyTooLarge,
              QStringLiteral("The response is larger than %1 bytes").arg(maximumBodySize));
        destroySocket(socket);
        return;
    }
    if (request->file)
        request->file->write(data);
    else
        request->content.append(data);
}

void TALNLight::handleProgress(Socket socket, qint64 received, qint64 total)
{
    const auto request = requests_.value(socket);
    if (request && onReceiveProgress)
        onReceiveProgress(socket, request->attributes, received, total);
}

void TALNLight::handleFinished(Socket socket)
{
    const auto request = requests_.value(socket);
    if (!request)
        return;
    // Headers and data not yet signalled are taken up first; either step can end the request,
    // hence the check after each.
    handleHeaders(socket);
    if (!requests_.contains(socket))
        return;
    handleReadyRead(socket);
    if (!requests_.contains(socket))
        return;
    const QVariantMap attributes = request->attributes;
    // The reported URL is the configured one, not the reply's address, unlike the one
    // handleHeaders passes.
    const QString url = URL;
    const QVariant status = socket->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Closed before receivedFile so the whole body is flushed to disk when the handler reads it.
    if (request->file)
        request->file->close();
    // A body cut short is a transport error even when the status was 200.
    const bool transportFailed = socket->error() != QNetworkReply::NoError &&
                                 (!status.isValid() || socket->error() < QNetworkReply::ContentAccessDenied);
    // Network and proxy errors sit below ContentAccessDenied in QNetworkReply's codes. A reply
    // with a higher error code that still has an HTTP status is judged by that status instead,
    // reported with the URL as its message.
    if (transportFailed) {
        Error(socket, attributes, socket->error(), socket->errorString());
    } else if (status.toInt() != 200) {
        Error(socket, attributes, status.toInt(), url);
    } else if (request->file) {
        receivedFile(socket, attributes, url, 200, QFileInfo(request->file->fileName()));
    } else {
        receivedContent(socket, attributes, url, 200, request->content);
    }
    // Every finished request is ended here, whatever the outcome.
    destroySocket(socket);
}

void TALNLight::Error(Socket socket, const QVariantMap& attributes, qint64 code, const QString& message)
{
    if (onError)
        onError(socket, attributes, code, message);
}

void TALNLight::receivedContent(Socket socket, const QVariantMap& attributes, const QString& url, int status,
                                const QByteArray& content)
{
    if (onReceivedContent)
        onReceivedContent(socket, attributes, url, status, content);
}

void TALNLight::receivedHeaders(Socket socket, const QVariantMap& attributes, const QString& url, int status)
{
    if (onReceivedHeaders)
        onReceivedHeaders(socket, attributes, url, status);
}

void TALNLight::receivedFile(Socket socket, const QVariantMap& attributes, const QString& url, int status,
                             const QFileInfo& file)
{
    if (onReceivedFile)
        onReceivedFile(socket, attributes, url, status, file);
}
