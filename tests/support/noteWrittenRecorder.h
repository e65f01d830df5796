#pragma once
// Records every "nocturo.note.written" it hears: the note's rowid and the history it was
// written to.
#include "bridge/messaging/klNotificationCenter.h"
#include "tracking/nocturoDatabase.h"

#include <QObject>
#include <QVariant>

#include <vector>

class noteWrittenRecorder : public QObject, public klNotificationListener {
public:
    void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) override
    {
        (void)name;
        rowids.push_back(value1.toLongLong());
        databases.push_back(value2.value<nocturoDatabase*>());
    }
    std::vector<qint64> rowids;
    std::vector<nocturoDatabase*> databases;
};
