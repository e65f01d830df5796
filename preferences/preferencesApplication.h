#pragma once
// What the preferences window needs of the application object, which lives above this
// library: the sleep tracker it replaces when the user starts a new history, and the
// experimental-features flag read at launch. The application installs itself; the
// default keeps its own tracker and flag, so the window also works without one.
#include <memory>

class sleepTracker;

class preferencesApplication {
public:
    virtual ~preferencesApplication() = default;

    // The application's one tracker; null while there is none.
    virtual const std::shared_ptr<sleepTracker>& tracker() const { return tracker_; }
    virtual void setTracker(std::shared_ptr<sleepTracker> tracker) { tracker_ = std::move(tracker); }

    // From the user default "enableExperimentalFeatures", read at launch.
    virtual bool experimentalFeatures() const { return experimentalFeatures_; }
    virtual void setExperimentalFeatures(bool on) { experimentalFeatures_ = on; }

    // The installed application, or the default.
    static preferencesApplication& current();
    // Installs `application` (kept by the caller, removed before it goes); nullptr puts
    // the default back.
    static void install(preferencesApplication* application);

private:
    std::shared_ptr<sleepTracker> tracker_;
    bool experimentalFeatures_ = false;
};
