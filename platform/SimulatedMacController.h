#pragma once
// The program's end of the simulated Mac's sleep and wake: it listens on the state
// folder's local socket, posts what nocturo-sim sends into the workspace notification
// centre and acknowledges each notification once the program has settled.
#include <QJsonObject>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLocalServer;

namespace platform {

class SimulatedMacController : public QObject {
    Q_OBJECT
public:
    // `beforePost` runs before each notification is posted and on every refresh request;
    // the program reads the simulated Mac's state again there.
    explicit SimulatedMacController(const QString& root, std::function<void()> beforePost = {},
                                    QObject* parent = nullptr);
    ~SimulatedMacController() override;

    // False with a message when the socket cannot be had, for example because another
    // Nocturo already runs on the same simulated Mac.
    bool listen(QString* error);
    QString root() const { return root_; }

private:
    void accept();
    void release(QLocalSocket* socket);
    void serve(QLocalSocket* socket);
    void handle(QLocalSocket* socket, const QJsonObject& message);
    void acknowledgeWhenSettled(QLocalSocket* socket, const QJsonObject& reply);
    void acknowledgeWhenAttached(const QPointer<QLocalSocket>& socket, const QJsonObject& reply, qint64 deadline);
    bool logStreamsAttached() const;

    QString root_;
    std::function<void()> beforePost_;
    QLocalServer* server_;
};

}
