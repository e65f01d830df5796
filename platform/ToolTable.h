#pragma once
// The tool table: the Mac's command-line tools that the program runs, mapped to the
// stand-ins that print the simulated Mac's text formats.
#include <QString>

namespace platform {

// The stand-ins' folder: NOCTURO_LIBEXEC_DIR when set, else libexec/nocturo of the tree
// the running executable belongs to (bin/ or libexec/nocturo/ itself).
QString libexecDirectory();

// The program to start for `program` as a Mac names it ("/usr/bin/pmset", "pmset",
// "/usr/bin/log", "log"): the stand-in's path, or `program` unchanged when the table
// has no entry for it.
QString resolveCommand(const QString& program);

// The tree's shared data (share/nocturo): NOCTURO_SHARE_DIR when set, else the one
// beside the running executable's tree.
QString shareDirectory();

// The path of a stand-in by its file name ("powerd", "log", "pmset").
QString standInPath(const QString& name);

}
