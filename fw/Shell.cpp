/*
 * Runs an external program with stdout and stderr merged into one buffer, stdin from the null
 * device, and the child leading its own process group. Execute ends any running child and resets
 * the result, then takes one of three paths: asynchronous, with QProcess signals filling the
 * buffer and posting notifications; parked inside a cooperative thread until the child ends, fails
 * to start or times out; or blocking the caller. Each path ends in takeExit, startFailed or a
 * timeout that signals the whole group, setting exitCode_ and errorText_. A shared token in Impl
 * lets posted calls and parked threads tell whether the object still exists.
 */
#include "fw/Shell.h"

#include "fw/Scheduler.h"
#include "fw/Thread.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace fw {

namespace {

// Time endChild allows the group after SIGTERM before it sends SIGKILL.
constexpr int kTerminateGraceMs = 1000;

std::function<QString(const QString&)>& commandResolver()
{
    // Empty until setCommandResolver installs one; resolveCommand then leaves programs unchanged.
    static std::function<QString(const QString&)> resolver;
    return resolver;
}

// The child leads its own process group, or, before it has made one, is alone.
void signalChild(qint64 pid, int signal)
{
    // A pid of 0 or less means there is no child; passing 0 on to kill would signal the caller's
    // own process group.
    if (pid <= 0)
        return;
    // A negative pid addresses the group the child makes with setpgid; when that fails, the child
    // alone is signalled.
    if (::kill(-pid_t(pid), signal) != 0)
        ::kill(pid_t(pid), signal);
}

}

struct Shell::Impl {
    // Shared so that runInFiber can hold its own reference and notice, after parking, that Execute
    // has replaced the process.
    std::shared_ptr<QProcess> process;
    QString program;   // as the caller gave it, for messages
    QByteArray output;
    // A cache filled by Result() from a const method; append marks it stale.
    mutable QString decoded;
    mutable bool decodedValid = true;
    // Set while endChild kills the child, so the asynchronous handlers store output without
    // queueing notifications or recording an exit.
    bool closing = false;
    // Keeps at most one posted delivery outstanding; extra events only set the pending flags that
    // it reads.
    bool notifyPosted = false;
    bool dataPending = false;
    bool completedPending = false;
    // Only weak copies leave the object; once it is destroyed they expire, telling posted calls
    // and parked fibers to stay away.
    std::shared_ptr<const int> life = std::make_shared<const int>(0);

    void append(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        output += bytes;
        decodedValid = false;
    }
    bool running() const { return process && process->state() != QProcess::NotRunning; }
};

Shell::Shell()
    : impl_(std::make_unique<Impl>())
{
}

Shell::~Shell()
{
    Close();
}

void Shell::setCommandResolver(std::function<QString(const QString&)> resolver)
{
    commandResolver() = std::move(resolver);
}

QString Shell::resolveCommand(const QString& program)
{
    const auto& resolver = commandResolver();
    if (!resolver)
        return program;
    // An empty answer from the resolver keeps the program as given.
    const QString resolved = resolver(program);
    return resolved.isEmpty() ? program : resolved;
}

QString Shell::Result() const
{
    // Decoded as a whole, so a character split between two reads stays intact.
    if (!impl_->decodedValid) {
        impl_->decoded = QString::fromUtf8(impl_->output);
        impl_->decodedValid = true;
    }
    return impl_->decoded;
}

bool Shell::IsRunning() const
{
    return impl_->running();
}

void Shell::ExecuteScript(const QString& script, const QStringList& arguments)
{
    // With sh -c, the word after the script becomes $0, so the caller's arguments arrive as $1
    // onwards.
    Execute(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + arguments);
}

void Shell::Execute(const QString& program, const QStringList& arguments)
{
    // Ending any running child first keeps its late output and exit from mixing into the new run.
    Close();
    Impl& d = *impl_;
    d.output.clear();
    d.decoded.clear();
    d.decodedValid = true;
    d.dataPending = d.completedPending = false;
    d.program = program;
    exitCode_ = kNotRun;
    errorText_.clear();

    d.process = std::make_shared<QProcess>();
    QProcess* const process = d.process.get();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProgram(resolveCommand(program));
    process->setArguments(arguments);
    // Runs in the child before exec and makes it the leader of a new process group, so signalChild
    // reaches the commands the child starts too.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });

    // A fiber that cannot park falls back to blocking, as does code on the main stack.
    if (mode_ == ExecuteModes::Asynchronous)
        startAsynchronously();
    else if (detail::insideFiber() && FiberWait::forCurrent().canPark())
        runInFiber();
    else
        runSynchronously();
}

void Shell::runSynchronously()
{
    QProcess* const process = impl_->process.get();
    process->start();
    // Only FailedToStart counts as a start failure; another error lets the wait for the end
    // decide.
    if (!process->waitForStarted(-1) && process->error() == QProcess::FailedToStart) {
        startFailed();
        return;
    }
    // A negative timeOut_ waits without limit. A failed wait with the child still running is a
    // timeout, while a failed wait after the child ended still records its exit.
    if (!process->waitForFinished(timeOut_ < 0 ? -1 : timeOut_) && impl_->running()) {
        endChild();
        exitCode_ = kNotRun;
        errorText_ = QStringLiteral("%1: timed out after %2 ms").arg(impl_->program).arg(timeOut_);
        return;
    }
    takeExit();
}

void Shell::runInFiber()
{
    const std::shared_ptr<QProcess> process = impl_->process;
    // Weak, so parking does not keep the Shell alive; expiry shows it was destroyed meanwhile.
    const std::weak_ptr<const int> life = impl_->life;
    FiberWait wait = FiberWait::forCurrent();
    bool failedToStart = false;
    bool timedOut = false;
    // The callbacks write to this frame's locals. Their context object and the timer
    // live in the same frame, so they are disconnected when it ends, also when a killed
    // thread unwinds from the park below.
    QObject scope;
    QObject::connect(process.get(), &QProcess::finished, &scope, [wait] { wait.wake(); });
    QObject::connect(process.get(), &QProcess::errorOccurred, &scope,
                     [wait, &failedToStart](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             failedToStart = true;
                             wait.wake();
                         }
                     });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &scope, [wait, &timedOut] {
        timedOut = true;
        wait.wake();
    });
    process->start();
    if (timeOut_ >= 0)
        timer.start(timeOut_);
    // Each wake rechecks all conditions, since the finished, error and timer callbacks share the
    // one wait. The loop also ends when parking is no longer possible.
    while (wait.canPark() && process->state() != QProcess::NotRunning && !timedOut && !failedToStart) {
        wait.park();
        // Destroyed or given another command by main-thread code meanwhile: the outcome
        // of this run is no longer this object's to record.
        if (life.expired() || impl_->process != process)
            return;
    }

    if (failedToStart || process->error() == QProcess::FailedToStart) {
        startFailed();
        return;
    }
    // A child still running here outlived the wait, through the timer or because the fiber could
    // no longer park, and is ended as a timeout.
    if (impl_->running()) {
        endChild();
        exitCode_ = kNotRun;
        errorText_ = QStringLiteral("%1: timed out after %2 ms").arg(impl_->program).arg(timeOut_);
        return;
    }
    takeExit();
}

void Shell::startAsynchronously()
{
    Impl& d = *impl_;
    QProcess* const process = d.process.get();
    // Each connection uses the process as its context, so it ends when that QProcess is destroyed
    // by the next Execute.
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [this, process] {
        impl_->append(process->readAllStandardOutput());
        if (!impl_->closing) {
            impl_->dataPending = true;
            notify();
        }
    });
    QObject::connect(process, &QProcess::finished, process, [this] {
        if (impl_->closing)
            return;
        // takeExit reads any output left in the pipe; if that added bytes, a data event is owed as
        // well as the completion.
        const qsizetype before = impl_->output.size();
        takeExit();
        impl_->dataPending = impl_->dataPending || impl_->output.size() != before;
        impl_->completedPending = true;
        notify();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [this](QProcess::ProcessError error) {
        // Only a failure to start is handled here; the other errors end in finished, which records
        // the exit.
        if (error != QProcess::FailedToStart || impl_->closing)
            return;
        startFailed();
        impl_->completedPending = true;
        notify();
    });
    process->start();
}

void Shell::startFailed()
{
    const QString resolved = impl_->process->program();
    // program() holds the resolved path. One with a slash is checked as a file; a bare name is
    // looked up on the executable search path.
    const bool exists = resolved.contains(QLatin1Char('/'))
                            ? QFileInfo::exists(resolved)
                            : !QStandardPaths::findExecutable(resolved).isEmpty();
    exitCode_ = exists ? kCannotExecute : kNotFound;
    errorText_ = exists ? QStringLiteral("%1: cannot be executed").arg(impl_->program)
                        : QStringLiteral("%1: command not found").arg(impl_->program);
    // The message also goes into the output, so Result() shows it as a shell would.
    impl_->append((errorText_ + QLatin1Char('\n')).toUtf8());
}

void Shell::takeExit()
{
    QProcess* const process = impl_->process.get();
    impl_->append(process->readAll());
    // A child ended by a signal gets the shell's code for it: 128 + the signal.
    exitCode_ = process->exitStatus() == QProcess::CrashExit ? 128 + process->exitCode() : process->exitCode();
}

void Shell::endChild()
{
    QProcess* const process = impl_->process.get();
    // Reset only after the final read, so output drained during the kill raises no event.
    impl_->closing = true;
    const qint64 pid = process->processId();
    signalChild(pid, SIGTERM);
    if (!process->waitForFinished(kTerminateGraceMs) && impl_->running()) {
        signalChild(pid, SIGKILL);
        process->waitForFinished(-1);
    }
    // Collects what the child wrote before it died.
    impl_->append(process->readAll());
    impl_->closing = false;
}

void Shell::Close()
{
    // Without a running child the previous run's result and pending events are kept.
    if (!impl_->running())
        return;
    endChild();
    takeExit();
    // Dropping pending events keeps a delivery that is already posted from reporting a run the
    // caller ended itself.
    impl_->dataPending = impl_->completedPending = false;
}

void Shell::Poll()
{
    Impl& d = *impl_;
    if (d.running()) {
        // Zero-timeout waits let QProcess handle its pending events without blocking, which fires
        // the asynchronous handlers; their events are then delivered here rather than at the next
        // turn.
        d.process->waitForReadyRead(0);
        if (d.running())
            d.process->waitForFinished(0);
    }
    if (d.dataPending || d.completedPending)
        deliver();
}

void Shell::notify()
{
    if (impl_->notifyPosted)
        return;
    impl_->notifyPosted = true;
    std::weak_ptr<const int> life = impl_->life;
    // The flag is cleared before delivering, so events raised by the handlers can post a new
    // delivery.
    Scheduler::instance().post([this, life] {
        if (!life.expired()) {
            impl_->notifyPosted = false;
            deliver();
        }
    });
}

void Shell::deliver()
{
    const std::weak_ptr<const int> life = impl_->life;
    // exchange clears each flag before its handler runs, so a re-entrant Poll does not report it
    // twice; a handler that destroys the Shell stops the rest.
    if (std::exchange(impl_->dataPending, false)) {
        DataAvailable();
        if (life.expired())
            return;
    }
    if (std::exchange(impl_->completedPending, false))
        Completed();
}

void Shell::DataAvailable()
{
    if (!dataHandler_)
        return;
    // A copy, so the handler may replace itself on the Shell while it is running.
    const auto handler = dataHandler_;
    handler(*this);
}

void Shell::Completed()
{
    if (!completedHandler_)
        return;
    const auto handler = completedHandler_;
    handler(*this);
}

}
