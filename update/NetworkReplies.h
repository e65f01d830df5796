#pragma once
// Ends a reply from outside its own signal handlers: aborting a reply while it is
// delivering a signal confuses Qt's network stack, so the abort waits for the next turn of
// the event loop. The caller disconnects from it first.
#include <QMetaObject>
#include <QNetworkReply>

inline void abortLater(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
        },
        Qt::QueuedConnection);
}
