#pragma once
// What the history window needs of the application object, which lives above this
// library: the sleep tracker's live history, whether the Mac has a battery, the main
// window, the bad-sleep count of the Dock badge, the welcome window and the event report
// viewers. The application installs its own; until then a default has no tracker, no
// battery, no welcome window and no report viewers, keeps the main window weakly and
// shares the tracker's bad-sleep count.
#include <QPointer>

#include <cstdint>

#include <memory>

class eventReport;
class nocturoDatabase;
class sleepTracker;

namespace fw {
class Window;
}

class historyApplication {
public:
    virtual ~historyApplication() = default;

    // Whether the application runs a sleep tracker.
    virtual bool hasTracker() const { return false; }
    // The tracker's open history database; null without a tracker.
    virtual nocturoDatabase* trackerDatabase() const { return nullptr; }
    // The sleep tracker that writes the live history; null without one. Windows that
    // record a note of their own (a settings change, a fix) write through it.
    virtual sleepTracker* historyTracker() const { return nullptr; }
    // The Mac has a battery.
    virtual bool hasBattery() const { return false; }
    // What the check of the private system functions found at start-up: 1 the Bluetooth
    // controller's power can be switched, 2 background tasks can be delayed.
    virtual uint8_t APICheckResults() const { return 0; }
    // The main history window while it lives (held weakly).
    virtual fw::Window* mainWindow() const { return mainWindow_; }
    virtual void setMainWindow(fw::Window* window) { mainWindow_ = window; }
    // Shows the main window, making one when there is none.
    virtual void showMainWindow() {}
    // Bad sleeps shown on the Dock badge.
    virtual qint64 badSleeps() const;
    virtual void setBadSleeps(qint64 count);
    // Shows the welcome window as a sheet of parent; false when none could be made. With
    // no welcome window to offer the default shows nothing and answers true.
    virtual bool showWelcomeWindow(fw::Window& parent)
    {
        (void)parent;
        return true;
    }

    // The windows the history window's toolbar and menus open, which live above this
    // library; each answers false when the application has none to offer.
    // A new power settings editor within parent.
    virtual bool showSettingsEditor(fw::Window& parent)
    {
        (void)parent;
        return false;
    }
    // A new sleep check window within parent.
    virtual bool showSleepCheck(fw::Window& parent)
    {
        (void)parent;
        return false;
    }
    // A new welcome window as a sheet of parent whose skip button closes it without
    // asking first.
    virtual bool showSkippableWelcomeWindow(fw::Window& parent)
    {
        (void)parent;
        return false;
    }
    // The open view options window, or a new one, brought to the front over sender.
    virtual bool showViewOptions(fw::Window& sender)
    {
        (void)sender;
        return false;
    }

    // Brings the open report viewer of the record with that row id to the front; false
    // when none shows it.
    virtual bool showOpenReportViewer(qint64 rowID)
    {
        (void)rowID;
        return false;
    }
    // Shows the report in a new report viewer.
    virtual void showReportViewer(const std::shared_ptr<eventReport>& report) { (void)report; }

    // The installed application, or the default.
    static historyApplication& current();
    // Installs `application` (kept by the caller, removed before it goes); nullptr puts
    // the default back.
    static void install(historyApplication* application);

private:
    QPointer<fw::Window> mainWindow_;
};
