// nocturo-sim: makes the simulated Mac sleep and wake under a running Nocturo.
#include "platform/SimCommand.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return platform::runNocturoSim(application.arguments().mid(1), out, err);
}
