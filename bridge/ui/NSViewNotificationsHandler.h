#pragma once
// An invisible control through which a window hears the notifications that one native
// object, as a rule a view, posts to the default notification centre. Deliveries are
// routed by the notification's object: an object is served by the first control that
// registered it, as long as that control is open.
#include "bridge/messaging/nsNotifications.h"
#include "fw/ui/Control.h"

#include <QString>
#include <QWidget>
#include <functional>

class NSObjectToHostMap;

class NSViewNotificationsHandler : public QWidget, public fw::Control {
    Q_OBJECT

public:
    // The event notificationArrived: the control, the notification's name, its object
    // and the notification, valid only during the call.
    using NotificationArrivedHandler = std::function<void(NSViewNotificationsHandler& handler, const QString& name,
                                                          const void* object, ns::Notification* notification)>;

    explicit NSViewNotificationsHandler(QWidget* parent);
    ~NSViewNotificationsHandler() override;

    void Open() override;
    void Close() override;

    // From now on every notification of that name posted for that object raises
    // notificationArrived. Call it after the control has opened.
    virtual void addNotificationForObject(const QString& name, const void* NSViewInstance);

    void setNotificationArrivedHandler(NotificationArrivedHandler handler) { handler_ = std::move(handler); }

    // The native observer; nullptr before Open and after Close.
    ns::Object* myObserver() const { return myObserver_; }

    // The body of the native observer's receivedMessage: method.
    static void NSNotificationObserverReceivedMessage(ns::Object* receiver, ns::Notification* notification);

protected:
    virtual void handleNotification(ns::Notification* notification);

private:
    void stopObserving();

    ns::Object* myObserver_ = nullptr;
    NotificationArrivedHandler handler_;
    static NSObjectToHostMap* forwardingMap;
};
