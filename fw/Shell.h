#pragma once
// The framework's shell command runner on QProcess. A command is a program and its
// arguments as a list; no text from outside is ever parsed by a shell here.
//
// Result is everything the child wrote, standard output and standard error merged in
// the order they arrived, as UTF-8 text with line endings untouched; callers that need
// line feeds convert them. The child's standard input is empty. Each child leads its
// own process group, so Close also ends what a script started.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace fw {

class Shell {
public:
    enum class ExecuteModes { Synchronous = 0, Asynchronous = 1 };

    // Exit codes of runs the child did not end by itself.
    static constexpr int kNotRun = -1;          // no run yet, still running, or timed out
    static constexpr int kCannotExecute = 126;  // the program exists but cannot be run
    static constexpr int kNotFound = 127;       // no such program

    Shell();
    // Ends a child that still runs (as Close does).
    virtual ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    ExecuteModes ExecuteMode() const { return mode_; }
    void setExecuteMode(ExecuteModes mode) { mode_ = mode; }

    // Milliseconds a synchronous run may take; -1 (the default) waits for ever. When it
    // runs out the child is ended, ExitCode is kNotRun and errorText says so. Not used
    // by asynchronous runs.
    int TimeOut() const { return timeOut_; }
    void setTimeOut(int ms) { timeOut_ = ms; }

    // Runs `program` (passed through the command resolver) with `arguments`. A run that
    // is still going is closed first.
    // Synchronous: returns when the child has ended. On the main thread it blocks
    // without running the event loop; inside a cooperative thread it parks the fiber
    // and the event loop goes on meanwhile.
    // Asynchronous: returns at once; DataAvailable and Completed follow on the main
    // thread at later turns of the event loop (or from Poll).
    // A program that cannot be started gives ExitCode kNotFound or kCannotExecute, the
    // reason in errorText and, as a shell would print it, in Result.
    void Execute(const QString& program, const QStringList& arguments = {});

    // Runs a script of the program's own making with "/bin/sh -c". Never splice a value
    // from outside (a path, a name, a user's text) into `script`: pass it in `arguments`
    // and refer to it as "$1", "$2", ... in double quotes.
    void ExecuteScript(const QString& script, const QStringList& arguments = {});

    QString Result() const;
    int ExitCode() const { return exitCode_; }
    // Why the last run failed to start or was cut short; empty otherwise.
    QString errorText() const { return errorText_; }
    bool IsRunning() const;

    // Ends the child: SIGTERM to its process group, then after a grace period SIGKILL.
    // Blocks until it has ended. Result keeps everything read until then. Raises no
    // Completed event. Does nothing when no child runs.
    void Close();

    // Reads what the child has written and raises the pending events now, for callers
    // that do not return to the event loop.
    void Poll();

    // Handlers of the events, used when the events are not overridden; an empty
    // function detaches one. The shell may be destroyed by either event.
    void setDataAvailableHandler(std::function<void(Shell&)> handler) { dataHandler_ = std::move(handler); }
    void setCompletedHandler(std::function<void(Shell&)> handler) { completedHandler_ = std::move(handler); }

    // Maps a command's program to the one that really runs (the platform layer installs
    // its tool table here). An empty function restores the identity; an empty answer
    // keeps the program as given.
    static void setCommandResolver(std::function<QString(const QString& program)> resolver);
    static QString resolveCommand(const QString& program);

protected:
    // Asynchronous mode: new output arrived (Result holds it).
    virtual void DataAvailable();
    // Asynchronous mode: the child ended by itself or could not start.
    virtual void Completed();

private:
    struct Impl;
    void runSynchronously();
    void runInFiber();
    void startAsynchronously();
    void startFailed();
    void takeExit();
    void endChild();
    void notify();
    void deliver();

    ExecuteModes mode_ = ExecuteModes::Synchronous;
    int timeOut_ = -1;
    int exitCode_ = kNotRun;
    QString errorText_;
    std::function<void(Shell&)> dataHandler_;
    std::function<void(Shell&)> completedHandler_;
    std::unique_ptr<Impl> impl_;
};

}
