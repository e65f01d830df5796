// The simulated Mac's `log` tool: `show` prints a span of powerd.log, `stream` follows it
// from its end until it is terminated.
#include "platform/LogTool.h"
#include "platform/SimRoot.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray markerPath;

void removeMarkerAndExit(int)
{
    if (!markerPath.isEmpty())
        ::unlink(markerPath.constData());
    ::_exit(0);
}

void printLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int stream(const QString& root, const LogCommand& command)
{
    // The capture ends with the program that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    QFile file(root + QLatin1Char('/') + QLatin1String(simfiles::kPowerdLog));
    qint64 position = file.exists() ? file.size() : 0;

    QDir(root).mkpath(QLatin1String(simfiles::kRunFolder));
    markerPath = logStreamMarker(root, ::getpid()).toLocal8Bit();
    std::signal(SIGTERM, removeMarkerAndExit);
    std::signal(SIGINT, removeMarkerAndExit);
    QFile marker(QString::fromLocal8Bit(markerPath));
    marker.open(QIODevice::WriteOnly);
    marker.close();

    for (const QString& heading : logHeadings(command.filter))
        printLine(heading);

    QByteArray pending;
    while (QDir(root).exists()) {
        if (file.exists() && file.size() < position)
            position = 0;   // the log was replaced
        if (file.exists() && file.size() > position && file.open(QIODevice::ReadOnly)) {
            file.seek(position);
            pending += file.readAll();
            position = file.pos();
            file.close();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(pending.left(end));
                pending.remove(0, end + 1);
                const std::optional<CompactLine> parsed = powerlog::parseLine(line);
                if (parsed && powerlog::matches(command.filter, *parsed))
                    printLine(line);
            }
        }
        QThread::msleep(50);
    }
    removeMarkerAndExit(0);
    return 0;
}

}

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString error;
    const std::optional<LogCommand> command = parseLogArguments(arguments, &error);
    if (!command) {
        err << "log: " << error << "\n";
        return 64;
    }
    const QString root = simRoot();
    if (command->verb == LogCommand::Verb::Show)
        return runLogShow(root, *command, out, err);

    if (!openMacForLog(root, err))
        return 1;
    return stream(root, *command);
}
