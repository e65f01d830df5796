// The staged Nocturo as a desktop ends it: at logout (SIGTERM), from its terminal (SIGINT,
// SIGHUP).
#include "platform/SimRoot.h"
#include "support/TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(Nocturo, QuitsThroughItsClosePathOnTheSignalsThatEndASession)
{
    struct Case {
        int signal;
        const char* name;
        // A history that is no database: the error dialog is up when the signal comes.
        bool dialogAtStart;
    };
    const Case cases[] = {
        {SIGTERM, "SIGTERM", false},
        {SIGINT, "SIGINT", false},
        {SIGHUP, "SIGHUP", false},
        {SIGTERM, "SIGTERM", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.dialogAtStart ? " during a dialog at start" : ""));
        testsupport::TempHome home;
        const QString history = home.path() + "/.local/share/com.kelvane.nocturo/sleepHistory.sqlite";
        const QString socket = platform::controllerSocketName(platform::simRoot());
        const QByteArray damaged = "not a history, and no database either: the program must keep it as it is";
        if (c.dialogAtStart) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(history).absolutePath()));
            QFile file(history);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }

        QProcess nocturo;
        nocturo.start(QStringLiteral(NOCTURO_STAGE_DIR "/bin/Nocturo"), {});
        ASSERT_TRUE(nocturo.waitForStarted());
        // The signals are handled once the simulated Mac listens; the signal's quit runs
        // from the first event loop: the main one, or the dialog's.
        const QString ready = c.dialogAtStart ? socket : history;
        QDeadlineTimer deadline(30000);
        while (!QFileInfo::exists(ready) && nocturo.state() == QProcess::Running && !deadline.hasExpired())
            QThread::msleep(20);
        ASSERT_TRUE(QFileInfo::exists(ready)) << nocturo.readAllStandardError().toStdString();
        ASSERT_TRUE(QFileInfo::exists(socket));

        ::kill(pid_t(nocturo.processId()), c.signal);
        ASSERT_TRUE(nocturo.waitForFinished(30000));
        const QString errors = QString::fromUtf8(nocturo.readAllStandardError());
        EXPECT_EQ(nocturo.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(nocturo.exitCode(), 0);
        EXPECT_TRUE(errors.contains(QStringLiteral("Nocturo quits on ") + c.name)) << errors.toStdString();
        // The application object and the history went before the simulated Mac, which
        // closes its socket last.
        EXPECT_FALSE(QFileInfo::exists(socket));
        EXPECT_FALSE(QFileInfo::exists(history + "-journal"));
        EXPECT_FALSE(QFileInfo::exists(history + "-wal"));
        if (c.dialogAtStart) {
            QFile file(history);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), damaged);
        }
    }
}

}
