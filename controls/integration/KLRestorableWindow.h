#pragma once
// What a window class implements to be reopened at the next launch where it stood and
// with what it showed.
#include <QJsonValue>
#include <QString>

class KLRestorableWindow {
public:
    virtual ~KLRestorableWindow() = default;

    // The window's own state to keep; a null value keeps none.
    virtual QJsonValue storeData() = 0;
    // The identifier under which the window class is recreated.
    virtual QString classIdentifier() = 0;
    // Gives the stored state (null for none) back to a reopened window, which sets
    // cancel to refuse the restoration; cancel comes in false.
    virtual void restoreData(const QJsonValue& data, bool& cancel) = 0;
    // True keeps the window out of the restoration.
    virtual bool doNotRestore() = 0;
};
