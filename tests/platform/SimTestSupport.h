#pragma once
// A temporary home with its own simulated Mac (<home>/sim) and the staged stand-in tools,
// and a helper that runs a tool to its end.
#include "support/TempHome.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace simtest {

class SimHome : public testsupport::TempHome {
public:
    SimHome()
    {
        qputenv("NOCTURO_LIBEXEC_DIR", NOCTURO_STAGE_DIR "/libexec/nocturo");
        qputenv("NOCTURO_SHARE_DIR", NOCTURO_STAGE_DIR "/share/nocturo");
    }
    QString root() const { return path() + QStringLiteral("/sim"); }
};

inline QString tool(const QString& name)
{
    return QStringLiteral(NOCTURO_STAGE_DIR "/libexec/nocturo/") + name;
}

inline QString nocturoSim()
{
    return QStringLiteral(NOCTURO_STAGE_DIR "/bin/nocturo-sim");
}

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Runs a program without an event loop; only for programs that need no answer from us.
inline Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

}
