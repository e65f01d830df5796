/*
 * Serves fixed HTTP answers on localhost at a port the system chooses. Each accepted socket's
 * readyRead calls answer, which gathers bytes until the header ends, records the request line,
 * picks a response, writes it and closes the connection. serve fills the path table; answerOthers
 * covers paths that table lacks.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>

namespace testsupport {

LocalHttpServer::LocalHttpServer()
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one signal can stand for several.
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LocalHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void LocalHttpServer::answer(QTcpSocket* socket)
{
    // Partial reads accumulate in a dynamic property on the socket until the blank line that ends
    // the headers arrives.
    QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    socket->setProperty("received", received);
    if (!received.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
    Request request{requestLine.value(0), requestLine.value(1)};
    requests.append(request);
    // A fixed path wins; otherwise answerOthers is used if set, else the reply is 404 with the
    // body "not here".
    const Response response = responses_.contains(request.path) || !answerOthers
                                  ? responses_.value(request.path, Response{404, "not here", {}, -1, false})
                                  : answerOthers(request);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\nConnection: close\r\n";
    if (!response.lastModified.isEmpty())
        head += "Last-Modified: " + response.lastModified + "\r\n";
    if (!response.omitContentLength)
        head += "Content-Length: " +
                QByteArray::number(response.contentLength >= 0 ? response.contentLength : response.body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);
    // A HEAD request gets the headers only.
    if (request.method != "HEAD")
        socket->write(response.body);
    socket->disconnectFromHost();
}

}
