#pragma once
// What an object implements to receive the messages of klNotificationCenter. Listeners
// are QObjects as well: the centre holds them through QPointer, the program's weak
// reference, so registering never keeps a listener alive and one that has gone is
// skipped.
#include <QString>
#include <QVariant>

class klNotificationListener {
public:
    virtual ~klNotificationListener() = default;

    // The values arrive exactly as they were sent; a value the sender left out is an
    // invalid (empty) QVariant.
    virtual void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) = 0;
};
