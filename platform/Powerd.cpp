/*
 * Finds or starts the power daemon that serves a state root. A daemon counts as running only when
 * the root's PID file names a live process called powerd whose command line contains the cleaned
 * root path, so a stale file or a reused PID is ignored. ensurePowerd starts the daemon detached
 * and then polls for up to five seconds until it registers itself.
 */
#include "platform/Powerd.h"

#include "platform/SimRoot.h"
#include "platform/ToolTable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace platform {

namespace {

QByteArray readShortFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 4096 bytes; a missing or unreadable file gives an empty array.
    return file.read(4096);
}

bool isDaemonOf(qint64 pid, const QString& root)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    if (readShortFile(proc + QStringLiteral("comm")).trimmed() != "powerd")
        return false;
    const QList<QByteArray> arguments = readShortFile(proc + QStringLiteral("cmdline")).split('\0');
    // The match is exact on the cleaned path, the same form passed after --root when the daemon is
    // started.
    return arguments.contains(QDir::cleanPath(root).toLocal8Bit());
}

}

qint64 runningPowerdPid(const QString& root)
{
    bool ok = false;
    const QString pidFile = root + QLatin1Char('/') + QLatin1String(simfiles::kPowerdPid);
    const qint64 pid = readShortFile(pidFile).trimmed().toLongLong(&ok);
    // 0 means no matching daemon is running.
    return ok && pid > 0 && isDaemonOf(pid, root) ? pid : 0;
}

qint64 ensurePowerd(const QString& root, QString* error)
{
    if (const qint64 pid = runningPowerdPid(root))
        return pid;
    const QString program = standInPath(QStringLiteral("powerd"));
    if (!QFileInfo(program).isExecutable()) {
        *error = QStringLiteral("the power daemon stand-in %1 is missing").arg(program);
        return 0;
    }
    QDir().mkpath(root);
    // Detached, with its own standard channels: a caller reading our output through a pipe
    // must not wait for the daemon to end.
    QProcess daemon;
    daemon.setProgram(program);
    daemon.setArguments({QStringLiteral("--root"), QDir::cleanPath(root)});
    daemon.setWorkingDirectory(QStringLiteral("/"));
    daemon.setStandardInputFile(QProcess::nullDevice());
    daemon.setStandardOutputFile(QProcess::nullDevice());
    daemon.setStandardErrorFile(QProcess::nullDevice());
    qint64 started = 0;
    if (!daemon.startDetached(&started)) {
        *error = QStringLiteral("cannot start %1").arg(program);
        return 0;
    }
    // The daemon announces itself by writing its process ID into the folder.
    QDeadlineTimer deadline(5000);
    // Polls every 10 ms until the new process writes its PID file and passes isDaemonOf.
    while (!deadline.hasExpired()) {
        if (const qint64 pid = runningPowerdPid(root))
            return pid;
        QThread::msleep(10);
    }
    *error = QStringLiteral("the power daemon %1 (process %2) did not start").arg(program).arg(started);
    return 0;
}

}
