#pragma once
// The start-up probe: once per launch, on a cooperative thread, it looks up the power
// daemon's process ID, which the log capture selects the daemon's lines by, and tests
// whether the user may read the daemon's log. The main thread then warns the user when
// either failed, unless the user silenced the warning ("ignoreAdminWarning").
#include "fw/Thread.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class threadedConfigurationObtainer : public fw::Thread {
public:
    static inline const QString kIgnoreAdminWarningKey = QStringLiteral("ignoreAdminWarning");
    static inline const QString kPowerdMissingMessage = QStringLiteral("There was a problem finding powerd");
    static inline const QString kPowerdMissingExplanation =
        QStringLiteral("This makes it difficult for Nocturo to receive data during a sleep.");

    // The probe started and not yet handled; it keeps the probe alive while it runs.
    static inline std::shared_ptr<threadedConfigurationObtainer> sharedThread;
    // The power daemon's process ID; 0 while none is known.
    static inline qint64 powerDPID = 0;
    // Whether the probe's result has been handled.
    static inline bool completed = false;

    // What running a command gave.
    struct commandOutcome {
        int exitCode = 0;
        QString output;
    };
    // Runs a command and waits for it (inside the probe it parks the thread); tests
    // replace it. The default runs it with fw::Shell.
    static inline std::function<commandOutcome(const QString& program, const QStringList& arguments)> runCommand;
    // Shows the access warning with the failed command's exit code and message (the
    // program's first "log: " removed). The application installs the warning window;
    // without one the warning goes to the log.
    static inline std::function<void(qint64 errorcode, const QString& errorMessage)> showAccessWarning;

    // Starts a new probe and keeps it in sharedThread.
    static void obtainConfiguration();

    // The process ID in pgrep's output: the simulated Mac's own daemon when pgrep lists
    // it, else the first listed; 0 when the output names none.
    static qint64 powerdPIDFromLookup(const QString& output, qint64 preferred);
    // The log test: the program and its arguments.
    static QStringList logTestCommand(bool bigSurOrLater, qint64 pid);

    // The main thread's handling of the probe's result; public for tests.
    void handleResults(const QList<QVariantMap>& data);

protected:
    void Run() override;
    void UserInterfaceUpdate(const QList<QVariantMap>& data) override;
};
