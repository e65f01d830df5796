#pragma once
// The power assertions held by processes, as the power daemon lists them by process.
#include <QVariantList>
#include <QMap>
#include <QVariantMap>
#include <optional>

namespace platform {

class Assertions {
public:
    virtual ~Assertions() = default;
    // Process ID to that process's assertion descriptions ("AssertType",
    // "AssertionTrueType", "AssertName", "Process Name", "AssertionOnBehalfOfPID", ...).
    virtual std::optional<QMap<qint64, QVariantList>> copyAssertionsByProcess() const = 0;

    // Takes an assertion for a process of this Mac, as IOPMAssertionCreateWithName does:
    // `description` holds at least "AssertPID", "Process Name", "AssertType" and
    // "AssertName". Answers the new assertion's id, 0 when the Mac could not record it.
    virtual qint64 createAssertion(const QVariantMap& description)
    {
        (void)description;
        return 0;
    }
    // Lets go of an assertion taken with createAssertion; false when it is not held.
    virtual bool releaseAssertion(qint64 assertionID)
    {
        (void)assertionID;
        return false;
    }
};

}
