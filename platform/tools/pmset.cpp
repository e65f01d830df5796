// The simulated Mac's `pmset` tool.
#include "platform/PmsetTool.h"
#include "platform/SimRoot.h"

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // runPmset does the work on the simulated Mac's state folder, and its return value becomes the
    // exit status.
    return platform::runPmset(platform::simRoot(), arguments, out, err);
}
