/*
 * Gives every Qt-linked fuzz target the same sandbox inside one temporary directory. initialise
 * points the home, XDG and simulator-root variables at folders in it, forces the offscreen
 * platform, makes one QCoreApplication for the run and silences logging. writeScratchFile puts
 * each input at a fixed name in that same directory.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace fuzzsupport {

namespace {

QTemporaryDir& home()
{
    // Made at first use and removed with its contents when the process exits.
    static QTemporaryDir dir;
    return dir;
}

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
}

}

void initialise(int* argc, char*** argv)
{
    // Every folder a reader may write to lies in the private home.
    const QByteArray path = QFile::encodeName(home().path());
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        // Each variable gets a folder of its own name, for example <temp>/XDG_CACHE_HOME, and any
        // value it already had is overwritten.
        const QByteArray folder = path + '/' + variable;
        QDir().mkpath(QFile::decodeName(folder));
        setenv(variable, folder.constData(), 1);
    }
    setenv("NOCTURO_SIM_ROOT", (path + "/sim").constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static, so the application lives for the whole run; QCoreApplication keeps a reference to
    // argc, which is why it is passed by pointer.
    static QCoreApplication application(*argc, *argv);
    qInstallMessageHandler(dropMessage);
}

QString writeScratchFile(const uint8_t* data, size_t size, const char* name)
{
    const QString path = home().filePath(QLatin1String(name));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A scratch file that cannot be written stops the run instead of feeding the target an older
    // file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    // Truncate on open leaves only this input's bytes, even when the previous input was longer.
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

}
