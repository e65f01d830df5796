#pragma once
// What an object implements to receive the messages of klNotificationCenter. The centre
// refers to its listeners only through their life token, so registering never keeps a
// listener alive and a listener that has gone is skipped.
#include "bridge/WeakRef.h"

#include <QString>
#include <QVariant>

class klNotificationListener {
public:
    virtual ~klNotificationListener() = default;

    // The values arrive exactly as they were sent; a value the sender left out is an
    // invalid (empty) QVariant.
    virtual void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) = 0;

    bridge::WeakRef<klNotificationListener> weakRef() { return {this, lifeToken_}; }

private:
    bridge::LifeToken lifeToken_;
};
