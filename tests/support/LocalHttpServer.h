#pragma once
// A plain HTTP/1.1 server on 127.0.0.1 for tests of network clients: each path answers
// with a fixed status, headers and body, and every request is recorded.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace testsupport {

class LocalHttpServer : public QTcpServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray lastModified;  // empty: no "Last-Modified"
        // Sent as "Content-Length" unless negative (then the body's own length).
        qint64 contentLength = -1;
        bool omitContentLength = false;
    };
    struct Request {
        QByteArray method;
        QByteArray path;
    };

    LocalHttpServer();
    QString url(const QString& path) const;
    void serve(const QString& path, const Response& response) { responses_.insert(path.toUtf8(), response); }
    // Answers the requests no fixed path serves (a path with a query, say); unset: 404.
    std::function<Response(const Request&)> answerOthers;
    QList<Request> requests;

private:
    void answer(QTcpSocket* socket);
    QHash<QByteArray, Response> responses_;
};

}
