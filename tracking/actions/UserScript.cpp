/*
 * Runs one user script after refusal() finds nothing against its path. It starts detached through
 * a QProcess, with every standard stream on the null device and the home folder as working
 * directory. The outcome reaches `done` through report, which always logs failures, logs successes
 * only with detailed logging, and skips `done` once `owner` has expired. The finished handler
 * reports each run that started, the error handler only a failed start, and each schedules the
 * process's deletion.
 */
#include "tracking/actions/UserScript.h"

#include "kit/KIVSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace tracking {

std::optional<QString> UserScript::refusal(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QStringLiteral("is not an absolute path");
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("does not exist");
    if (!info.isFile())
        return QStringLiteral("is not a file");
    if (!info.isExecutable())
        return QStringLiteral("is not executable");
    if (info.permission(QFile::WriteOther))
        return QStringLiteral("can be changed by any user");
    // Owner id 0 is root; any other owner than the effective user is refused. Example: a script
    // owned by uid 501, run by uid 502, is refused.
    const uint owner = info.ownerId();
    if (owner != geteuid() && owner != 0)
        return QStringLiteral("belongs to another user");
    return std::nullopt;
}

void UserScript::start(const QString& path, std::weak_ptr<void> owner, std::function<void(bool ran)> done)
{
    if (const auto reason = refusal(path)) {
        KIV::log(QStringLiteral("UserScript.start ") + path + QStringLiteral(" not run: it ") + *reason);
        done(false);
        return;
    }

    // Parentless on purpose: the script outlives the sleep that started it, and the process
    // object deletes itself once the script has ended.
    auto* process = new QProcess();
    process->setProgram(path);
    process->setWorkingDirectory(QDir::homePath());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    // report holds its own copies of path, owner and done, so it still works long after start()
    // has returned.
    auto report = [path, owner, done](bool ran, const QString& what) {
        if (!ran || KIV::useDetailedLogging)
            KIV::log(QStringLiteral("UserScript ") + path + QStringLiteral(" ") + what);
        if (!owner.expired())
            done(ran);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, report](int exitCode, QProcess::ExitStatus status) {
                         // Only a normal exit with code 0 counts as ran. A nonzero code reports
                         // false with the code, and a crash reports false as "crashed".
                         const bool ran = status == QProcess::NormalExit && exitCode == 0;
                         report(ran, status == QProcess::NormalExit
                                         ? QStringLiteral("exited with code ") + QString::number(exitCode)
                                         : QStringLiteral("crashed"));
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
        // Only a failed start ends here without a finished signal to follow.
        if (error != QProcess::FailedToStart)
            return;
        report(false, QStringLiteral("could not be started: ") + process->errorString());
        process->deleteLater();
    });
    process->start();
}

}
