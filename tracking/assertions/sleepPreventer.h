#pragma once
// One process that holds a sleep-preventing power assertion right now, as the live lists
// (the status popover and the sleep check) show it. Owns one reference to its running
// application and one to its icon.
#include "bridge/nsAppKit.h"

#include <QString>

#include <memory>

class sleepPreventer {
public:
    sleepPreventer(qint64 pid, const QString& processName, const QString& assertionName);
    ~sleepPreventer();
    sleepPreventer(const sleepPreventer&) = delete;
    sleepPreventer& operator=(const sleepPreventer&) = delete;

    // The running application of `pid` (an NSRunningApplication), or nil. Storing retains
    // the new object and releases the one it replaces; the getter lends it.
    ns::Object* app() const { return mapp; }
    void setApp(ns::Object* handle);
    // The picture shown for the entry, or nil; stored like app.
    ns::Image* icon() const { return micon; }
    void setIcon(ns::Image* handle);

    // The process the entry stands for: the one the assertion was taken on behalf of, else
    // the holder.
    qint64 pid = 0;
    QString processName;
    QString assertionName;
    // The holder, when it holds the assertion on behalf of `pid`; else 0.
    qint64 originalPID = 0;
    // The owner's refresh mark: 0 while found, then 1 and 2 for each refresh that misses it.
    qint64 state = 0;

private:
    ns::Object* mapp = nullptr;
    ns::Image* micon = nullptr;
};

using sleepPreventerRef = std::shared_ptr<sleepPreventer>;
