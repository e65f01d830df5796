#pragma once
// Records of power assertions: the claims that keep the Mac or its display awake, held
// by a process through the power daemon or by a part of the kernel. They are read from
// the `pmset -g assertions` listing stored with each sleep and from the power daemon's
// log lines, and shared by every list, group and row that shows assertions.
#include "fw/Date.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class pmAssertion;
class pmProcessAssertion;
class pmKernelAssertion;

using pmAssertionRef = std::shared_ptr<pmAssertion>;
using pmProcessAssertionRef = std::shared_ptr<pmProcessAssertion>;
using pmKernelAssertionRef = std::shared_ptr<pmKernelAssertion>;
// Lists may mix process and kernel records; readers test the class with
// std::dynamic_pointer_cast.
using pmAssertionList = std::vector<pmAssertionRef>;

class pmAssertion {
public:
    virtual ~pmAssertion() = default;

    QString message;   // the assertion's name (process) or its owner (kernel)
    QString id;        // the identifier as the source prints it
    QString solution;  // filled by users of the record only
};

class pmProcessAssertion : public pmAssertion {
public:
    // One process line of the `pmset -g assertions` listing ("pid 405(coreaudiod): [...]
    // 00:03:11 PreventUserIdleSystemSleep named: ..."). Always gives a record; fields whose
    // markers are missing stay empty.
    static pmProcessAssertionRef createWithPMsetAssertion(const QString& line);
    // One power-daemon assertion log line ("2024-01-15 03:12:45 ... powerd:assertions]
    // Process dasd.110 Released BackgroundTask "name" age:00:00:10 id:..."). A time stamp
    // that is no date raises fw::UnsupportedFormatException.
    static pmProcessAssertionRef createWithLogEntry(const QString& line);

    QString processName;
    double duration = 0;  // seconds held when the line was written
    QString pid;
    QString action;         // "Summary" for a listing line, the daemon's word for a log line
    QString assertionType;  // "PreventUserIdleSystemSleep", ...; "Kernel_Assertion" for the kernel
    std::optional<fw::Date> dateTime;  // log records: when the assertion was created
    QString createdForPID;
    QString createdForApplicationName;
};

class pmKernelAssertion : public pmAssertion {
public:
    // One kernel line of the listing ("id=500 level=255 0x4=USB ... description=...
    // owner=..."). Always gives a record.
    static pmKernelAssertionRef createWithPMSetAssertion(const QString& line);

    qint64 level = 0;
    QString kind;  // the name of the mask field; "THNDR" becomes "Thunderbolt"
    QString description;
};
