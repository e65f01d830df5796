#include "platform/SimRoot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace platform {

QString simRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("NOCTURO_SIM_ROOT");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(QDir(fromEnvironment).absolutePath());
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(data + QStringLiteral("/com.kelvane.nocturo/SimulatedMac"));
}

QString controllerSocketName(const QString& root)
{
    // Socket paths are short on Linux, so the folder is hashed rather than embedded.
    const QByteArray path = QDir::cleanPath(QDir(root).absolutePath()).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("nocturo-sim-") + QString::fromLatin1(digest.left(16));
}

}
