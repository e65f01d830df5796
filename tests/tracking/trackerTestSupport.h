#pragma once
// Helpers of the tracker's tests: waiting on the event loop for a child process, and a
// key of the standard user defaults set for one test.
#include "fw/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QVariant>

namespace trackertest {

// Runs the event loop until the condition holds; false when it did not within `ms`.
template <class Condition>
bool waitFor(Condition condition, int ms = 15000)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The standard user defaults outlive a test, so a key set for one is removed after it.
class DefaultsKey {
public:
    DefaultsKey(const QString& key, const QVariant& value) : key_(key)
    {
        fw::UserDefaults::standardUserDefaults().setObject(value, key_);
    }
    ~DefaultsKey() { fw::UserDefaults::standardUserDefaults().removeObjectForKey(key_); }
    DefaultsKey(const DefaultsKey&) = delete;
    DefaultsKey& operator=(const DefaultsKey&) = delete;

private:
    QString key_;
};

}
