#pragma once
// What the status-bar handler asks of the desktop for its own application: the activation
// policy, whether the application is active, bringing it forward with its windows, the
// double-click interval, and windows that hide while the application is inactive.
//
// There is no Dock here, so the activation policy is only recorded. A window that hides
// on deactivation is hidden when the application stops being active and shown again
// when it becomes active or is activated. Tests install their own.
#include <QtGlobal>
#include <qnamespace.h>

class QWidget;

class applicationActivation {
public:
    enum activationPolicy : qint64 { regular = 0, accessory = 1, prohibited = 2 };
    // activateWithOptions: all windows, ignoring other applications.
    static constexpr unsigned kActivateAllWindows = 1;
    static constexpr unsigned kActivateIgnoringOtherApps = 2;

    virtual ~applicationActivation() = default;

    virtual void setActivationPolicy(qint64 policy) { policy_ = policy; }
    qint64 currentActivationPolicy() const { return policy_; }
    virtual bool isActive() const;
    // Shows the windows hidden on deactivation and raises the open windows; with all
    // windows, every one of them, else the front one. The desktop may refuse to raise them.
    virtual void activateWithOptions(unsigned options);
    // Seconds.
    virtual double doubleClickInterval() const;

    // The window's hide-on-deactivation flag (NSWindow's hidesOnDeactivate).
    static bool hidesOnDeactivate(const QWidget& window);
    static void setHidesOnDeactivate(QWidget& window, bool hides);
    // What the application's state changes do to those windows.
    static void applicationStateChanged(Qt::ApplicationState state);
    // Follows the application's state from now on (once). Called before the application
    // is first deactivated, the hiding comes after the application's own Deactivate in
    // the same change, so windows flagged there hide at once.
    static void followApplicationState();

    // The installed one, else the desktop's.
    static applicationActivation& current();
    // Installs `activation` (kept by the caller, removed before it goes); nullptr puts the
    // desktop's back.
    static void install(applicationActivation* activation);

private:
    qint64 policy_ = regular;
};
