#pragma once
// One process's entry in a CPU measurement: who it is, the CPU seconds it used, the
// child processes grouped under it, and what the process list shows of it.
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class VHProcessUsage {
public:
    VHProcessUsage(qint64 pid, qint64 ppid, double time, const QString& name);

    QString name;
    qint64 pid = 0;
    qint64 ppid = 0;
    double time = 0;
    std::vector<std::shared_ptr<VHProcessUsage>> children;
    QString path;
    QImage icon;  // 16 × 16 points, with a double-resolution representation
    bool canActivate = false;

    // Own time plus every child's totalTime; changes nothing.
    double totalTime() const;
    // Own time plus the children's stripped totals; a child whose total is exactly 0 is
    // removed from children, at every level.
    double totalTimeStrippingIdleProcesses();
    // Icon, folder, and for a running application its name and whether it is a regular
    // one; a process without one gets its executable's folder and the generic icon.
    void getDetails();

    // The generic application icon, made on first use and shared by every record.
    static QImage defaultProcessIcon();
    static void setDefaultProcessIcon(const QImage& icon);

    // The desktop-file ID of the entry that makes a process of this user an application;
    // empty when none does.
    static QString applicationIdentifier(qint64 pid);

    // The executable of a process as the system reports it; empty when it cannot tell.
    static QString executablePath(qint64 pid);
};
