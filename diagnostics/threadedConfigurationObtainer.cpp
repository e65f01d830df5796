/*
 * Runs the start-up probe and handles its result. obtainConfiguration keeps a new probe in
 * sharedThread and starts it. Run, on the probe's thread, runs pgrep for the power daemon and then
 * the log test, each through runCommand when one is set and through fw::Shell otherwise, and hands
 * one result map to the main thread. There handleResults marks the probe completed, shows at most
 * one warning and finally resets sharedThread, so nothing may touch the probe after that.
 * powerDPID is written in Run and read in handleResults once the map arrives.
 */
#include "diagnostics/threadedConfigurationObtainer.h"

#include "fw/Shell.h"
#include "fw/UserDefaults.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVSystem.h"
#include "platform/Powerd.h"
#include "platform/SimRoot.h"

namespace {

// Keys of the map Run builds; an error key holds the failed command's exit code and output as a
// two-item list.
const QString kPowerdLookupErrorKey = QStringLiteral("canGetPowerDIDError");
const QString kLogTestErrorKey = QStringLiteral("canGetLogError");
const QString kCompletedKey = QStringLiteral("completed");

// The default runner: fw::Shell runs the program, and its exit code and result become the outcome.
threadedConfigurationObtainer::commandOutcome runWithShell(const QString& program, const QStringList& arguments)
{
    fw::Shell shell;
    shell.Execute(program, arguments);
    return {shell.ExitCode(), shell.Result()};
}

// A runCommand that is set replaces the shell for both commands the probe runs.
threadedConfigurationObtainer::commandOutcome runProbeCommand(const QString& program, const QStringList& arguments)
{
    return threadedConfigurationObtainer::runCommand ? threadedConfigurationObtainer::runCommand(program, arguments)
                                                     : runWithShell(program, arguments);
}

}

void threadedConfigurationObtainer::obtainConfiguration()
{
    // A probe still running when this is called again loses its place in sharedThread; the new one
    // stays alive until handleResults resets it.
    sharedThread = std::make_shared<threadedConfigurationObtainer>();
    sharedThread->Start();
}

// Example: output "12\n340\n" with preferred 340 answers 340 at once; with preferred 99 it answers
// 12, the first valid line. Lines that are not positive numbers are skipped, so a preferred of 0
// never matches.
qint64 threadedConfigurationObtainer::powerdPIDFromLookup(const QString& output, qint64 preferred)
{
    qint64 first = 0;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 pid = line.trimmed().toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        if (pid == preferred)
            return pid;
        if (first == 0)
            first = pid;
    }
    return first;
}

// From Big Sur on, the log is filtered by the daemon's process ID; before that, by the powerd
// subsystem, and the pid is not used.
QStringList threadedConfigurationObtainer::logTestCommand(bool bigSurOrLater, qint64 pid)
{
    if (bigSurOrLater)
        return {QStringLiteral("/usr/bin/log"), QStringLiteral("show"),     QStringLiteral("--process"),
                QString::number(pid),           QStringLiteral("--style"),  QStringLiteral("compact"),
                QStringLiteral("--last"),       QStringLiteral("1s")};
    return {QStringLiteral("/usr/bin/log"), QStringLiteral("show"),    QStringLiteral("--predicate"),
            QStringLiteral("subsystem=\"powerd\""), QStringLiteral("--style"), QStringLiteral("compact"),
            QStringLiteral("--last"),       QStringLiteral("1s")};
}

// Each failure is both kept in the map and logged; the log test runs even when the lookup failed,
// with powerDPID as it then stood.
void threadedConfigurationObtainer::Run()
{
    QVariantMap results;
    // An exact name, run without a shell: a pattern matched against whole command lines
    // also finds other programs, and the shell running it.
    const commandOutcome lookup = runProbeCommand(QStringLiteral("pgrep"), {QStringLiteral("-x"), QStringLiteral("powerd")});
    if (lookup.exitCode != 0) {
        results.insert(kPowerdLookupErrorKey, QVariantList{lookup.exitCode, lookup.output});
        KIV::log(QStringLiteral("threadedConfigurationObtainer.Run powerDPID colelction failed: ")
                 + QString::number(lookup.exitCode) + u' ' + lookup.output);
    } else {
        // Among pgrep's matches, the simulated Mac's own running daemon is preferred when the
        // platform reports one.
        powerDPID = powerdPIDFromLookup(lookup.output, platform::runningPowerdPid(platform::simRoot()));
        KIV::log(QStringLiteral("threadedConfigurationObtainer.Run powerD ID: ") + QString::number(powerDPID));
    }

    const QStringList command = logTestCommand(KIV::operatingSystemisAtLeastBigSur, powerDPID);
    // The first item is the program; the rest are its arguments.
    const commandOutcome logTest = runProbeCommand(command.first(), command.mid(1));
    if (logTest.exitCode != 0) {
        results.insert(kLogTestErrorKey, QVariantList{logTest.exitCode, logTest.output});
        KIV::log(QStringLiteral("threadedConfigurationObtainer.Run ") + command.join(u' ') + u'\n'
                 + QString::number(logTest.exitCode) + u' ' + logTest.output);
    }
    // handleResults ignores any map without this flag.
    results.insert(kCompletedKey, true);
    // Passes the map to the main thread, which receives it in UserInterfaceUpdate.
    AddUserInterfaceUpdate(results);
}

void threadedConfigurationObtainer::UserInterfaceUpdate(const QList<QVariantMap>& data)
{
    handleResults(data);
}

// Only the first completed map counts: the loop breaks after it.
void threadedConfigurationObtainer::handleResults(const QList<QVariantMap>& data)
{
    for (const QVariantMap& results : data) {
        if (!results.value(kCompletedKey, false).toBool())
            continue;
        completed = true;
        const bool ignoreWarning = fw::UserDefaults::standardUserDefaults().boolForKey(kIgnoreAdminWarningKey);
        // When both failed, the log test's failure wins, and only its exit code and message are
        // shown.
        const QString errorKey = results.contains(kLogTestErrorKey)         ? kLogTestErrorKey
                                 : results.contains(kPowerdLookupErrorKey) ? kPowerdLookupErrorKey
                                                                            : QString();
        if (!errorKey.isEmpty()) {
            if (!ignoreWarning) {
                const QVariantList pair = results.value(errorKey).toList();
                QString message = pair.value(1).toString();
                // Removes the first "log: " (five characters) wherever it stands; for example,
                // "log: denied" becomes "denied".
                const qsizetype prefix = message.indexOf(QStringLiteral("log: "));
                if (prefix >= 0)
                    message.remove(prefix, 5);
                // Without an installed warning window, the failure only reaches the log.
                if (showAccessWarning)
                    showAccessWarning(pair.value(0).toLongLong(), message);
                else
                    KIV::log(QStringLiteral("threadedConfigurationObtainer.UserInterfaceUpdate ")
                             + pair.value(0).toString() + u' ' + message);
            }
        } else if (powerDPID == 0 && KIV::operatingSystemIsAtLeastVersion(12, 0, 0)) {
            // When there is no error but no process ID was found, macOS 12 or later gets an error
            // box about the missing daemon.
            KIV::msgBoxError(kPowerdMissingMessage, kPowerdMissingExplanation,
                             QStringLiteral("threadedConfigurationObtainer.UserInterfaceUpdate"));
        }
        break;
    }
    // Releases the probe, possibly this very object: nothing may follow.
    sharedThread.reset();
}
