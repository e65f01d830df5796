#pragma once
// The process table of the Mac, as libproc's proc_name and proc_pidpath read it: the
// short name and the executable path of a process ID. They answer from the Mac the
// program runs on (the simulated Mac), never from this machine's own processes, whose
// IDs mean other programs. The simulated Mac knows a process by the assertions it holds
// and records no executable paths.
#include <QString>

#include <functional>
#include <optional>

namespace sleepCheckProcesses {

// Write the name (or path) of the process into `buffer` as UTF-8, cut to fit and ended
// by a zero byte; answer the bytes written before the zero, 0 for an unknown process,
// leaving the buffer untouched.
int proc_name(qint64 pid, char* buffer, quint32 size);
int proc_pidpath(qint64 pid, char* buffer, quint32 size);

// Where the two look: the name and the path of a process ID, empty when unknown.
struct Table {
    std::function<QString(qint64)> name;
    std::function<QString(qint64)> path;
};
// Replaces the Mac's table until called again with nullopt; for tests.
void setTableOverride(std::optional<Table> table);

}
