// The simulated Mac's `log` tool: `show` prints a span of powerd.log, `stream` follows it
// from its end until it is terminated.
#include "platform/LogTool.h"
#include "platform/SimRoot.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray markerPath;
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

// Writes all of `bytes` to standard output; false once nobody reads it.
bool writeOut(const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, at, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

QByteArray withHeadings(const LogFilter& filter)
{
    QByteArray text;
    for (const QString& heading : logHeadings(filter))
        text += heading.toUtf8() + '\n';
    return text;
}

// Forwards the lines that the log gains, from where it ended when the stream began. A
// block of the file is read at once and its matching lines written with one write; a
// last line without its line feed waits for the rest.
class logFollower {
public:
    logFollower(const QString& path, const LogFilter& filter) : file_(path), filter_(filter)
    {
        position_ = file_.exists() ? file_.size() : 0;
    }

    // False once nobody reads the output.
    bool forwardNew()
    {
        if (!file_.open(QIODevice::ReadOnly))
            return true;
        if (file_.size() < position_) {
            // The log was replaced.
            position_ = 0;
            pending_.clear();
        }
        if (!file_.seek(position_)) {
            file_.close();
            return true;
        }
        for (;;) {
            const qsizetype kept = pending_.size();
            pending_.resize(kept + kBlockBytes);
            const qint64 read = file_.read(pending_.data() + kept, kBlockBytes);
            pending_.resize(kept + std::max<qint64>(read, 0));
            if (read <= 0)
                break;
            position_ += read;
            if (!writeOut(matchingLines())) {
                file_.close();
                return false;
            }
        }
        file_.close();
        return true;
    }

private:
    static constexpr qint64 kBlockBytes = 1024 * 1024;

    // The whole lines waiting, those that match, and the rest kept for later.
    QByteArray matchingLines()
    {
        QByteArray out;
        out.reserve(pending_.size());
        qsizetype start = 0;
        for (qsizetype end; (end = pending_.indexOf('\n', start)) >= 0; start = end + 1) {
            const QByteArrayView bytes(pending_.constData() + start, end - start);
            const std::optional<CompactLine> parsed = powerlog::parseLine(QString::fromUtf8(bytes));
            if (parsed && powerlog::matches(filter_, *parsed))
                out.append(bytes).append('\n');
        }
        pending_ = pending_.sliced(start);
        return out;
    }

    QFile file_;
    const LogFilter filter_;
    qint64 position_ = 0;
    QByteArray pending_;
};

int stream(const QString& root, const LogCommand& command)
{
    // The capture ends with the program that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A reader that went away shows as a failed write, after which the stream ends.
    std::signal(SIGPIPE, SIG_IGN);
    // An end request is taken only while the stream waits for changes, so none is missed
    // between looking at the flag and waiting.
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    sigset_t endSignals;
    sigset_t whileWaiting;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    ::sigprocmask(SIG_BLOCK, &endSignals, &whileWaiting);

    // Changes in the state folder wake the stream; the folder's removal ends it.
    const int changes = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (changes >= 0)
        ::inotify_add_watch(changes, QFile::encodeName(root).constData(),
                            IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
    logFollower follower(root + QLatin1Char('/') + QLatin1String(simfiles::kPowerdLog), command.filter);

    QDir(root).mkpath(QLatin1String(simfiles::kRunFolder));
    markerPath = QFile::encodeName(logStreamMarker(root, ::getpid()));
    QFile marker(QFile::decodeName(markerPath));
    marker.open(QIODevice::WriteOnly);
    marker.close();

    bool reader = writeOut(withHeadings(command.filter));
    while (reader && !stopRequested && QDir(root).exists()) {
        reader = follower.forwardNew();
        pollfd wake{changes, POLLIN, 0};
        // Without change notices the stream looks again every 50 ms.
        const timespec patience{changes >= 0 ? 1 : 0, changes >= 0 ? 0 : 50000000};
        if (reader && ::ppoll(&wake, changes >= 0 ? 1 : 0, &patience, &whileWaiting) > 0) {
            char events[4096];
            while (::read(changes, events, sizeof events) > 0) {
            }
        }
    }
    // Lines written before the stream was ended still reach the capture.
    if (reader && stopRequested)
        follower.forwardNew();
    ::unlink(markerPath.constData());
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
