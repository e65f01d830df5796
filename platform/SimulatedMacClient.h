#pragma once
// nocturo-sim's end of the simulated Mac's sleep and wake: it reaches the Nocturo that
// runs on the Mac over the state folder's local socket.
#include <QJsonObject>
#include <QLocalSocket>
#include <QString>
#include <QVariantMap>

namespace platform {

class SimulatedMacClient {
public:
    explicit SimulatedMacClient(const QString& root) : root_(root) {}

    // False with a message when no Nocturo listens on the Mac.
    bool connectToProgram(QString* error);
    // Posts a workspace notification and waits until the program has acknowledged it.
    bool post(const QString& name, const QVariantMap& userInfo, QString* error);
    // Tells the program to read the state again.
    bool refresh(QString* error);

private:
    bool request(QJsonObject message, QString* error);

    QString root_;
    QLocalSocket socket_;
    int nextId_ = 1;
};

}
