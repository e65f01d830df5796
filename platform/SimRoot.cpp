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
    // The user's private runtime folder: no other user may put a socket of that name there
    // first or reach ours. Qt falls back to a private folder of its own when
    // XDG_RUNTIME_DIR is unset, and answers nothing when it cannot have one.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    // Socket paths are short on Linux, so the folder is hashed rather than embedded.
    const QByteArray path = QDir::cleanPath(QDir(root).absolutePath()).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex();
    return runtime + QStringLiteral("/nocturo-sim-") + QString::fromLatin1(digest.left(16));
}

}
