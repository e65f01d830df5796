#pragma once
// The power assertions held by processes, as the power daemon lists them by process.
#include <QVariantList>
#include <QMap>
#include <optional>

namespace platform {

class Assertions {
public:
    virtual ~Assertions() = default;
    // Process ID to that process's assertion descriptions ("AssertType",
    // "AssertionTrueType", "AssertName", "Process Name", "AssertionOnBehalfOfPID", ...).
    virtual std::optional<QMap<qint64, QVariantList>> copyAssertionsByProcess() const = 0;
};

}
