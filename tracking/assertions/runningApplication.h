#pragma once
// The native running-application object (NSRunningApplication) of another process: its
// name, icon, activation policy and bundle, from the Mac's list of running applications.
#include "bridge/nsAppKit.h"
#include "bridge/nsValues.h"
#include "platform/RunningApplications.h"

class runningApplication : public ns::Object {
public:
    enum ActivationPolicy { Regular = 0, Accessory = 1, Prohibited = 2 };
    // activateWithOptions: ignore other applications.
    static constexpr unsigned kActivateIgnoringOtherApps = 2;

    explicit runningApplication(platform::RunningApplicationInfo info);

    // runningApplicationWithProcessIdentifier: a new object, or nil when no application
    // runs with that process ID.
    static ns::Ref<runningApplication> withProcessIdentifier(qint64 pid);

    qint64 processIdentifier() const { return info_.pid; }
    QString localizedName() const { return info_.localizedName; }
    QString bundleIdentifier() const { return info_.bundleIdentifier; }
    int activationPolicy() const { return info_.activationPolicy; }
    // Where its bundle lies: the Mac's bundle path, else the installed desktop entry of its
    // bundle identifier; nil when neither is known.
    ns::Ref<ns::URL> bundleURL() const;
    // objectForInfoDictionaryKey: of its bundle; nil when the bundle does not set the key.
    ns::Ref<ns::Object> objectForInfoDictionaryKey(const QString& key) const;
    ns::Ref<ns::Image> icon() const;

    // Brings the application to the front. The desktop lets no program raise another's
    // windows, so this does nothing and answers false.
    virtual bool activateWithOptions(unsigned options);

    QString description() const override;

private:
    platform::RunningApplicationInfo info_;
};
