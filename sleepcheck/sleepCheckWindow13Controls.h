#pragma once
// The sleep check window's own control instances: its refresh timer, its three setting
// rows and its two section titles. Each instance reaches its window through a weak link
// and knows its index in a control array (the titles share one array); the window binds
// each instance's events to its own methods when it creates it.
#include "fw/Timer.h"
#include "fw/ui/Label.h"
#include "sleepcheck/sleepCheckSettingPreventingSleep.h"

#include <QPointer>

namespace fw {
class Window;
}

namespace sleepCheckWindow13Controls {

// What a control placed on a window keeps: its window, held weakly so that it never
// keeps the window alive, and its index in a control array (-1 outside one).
class paneChild {
public:
    void _SetWindow(fw::Window* window) { ownerWindow = window; }
    // The window, or null before _SetWindow and once the window has gone.
    fw::Window* Window() const { return ownerWindow.data(); }
    qint64 _Index() const { return Index; }
    void _SetIndex(qint64 index) { Index = index; }

private:
    qint64 Index = -1;
    QPointer<fw::Window> ownerWindow;
};

// Timer1: its Action goes to the handler the window attached.
class _wrapper_Timer1 : public fw::Timer, public paneChild {};

// The setting rows: one class for all three; the window attaches their handlers.
class settingRowInstance : public sleepCheckSettingPreventingSleep, public paneChild {
    Q_OBJECT

public:
    using sleepCheckSettingPreventingSleep::sleepCheckSettingPreventingSleep;
};

// A member of the section-title array.
class groupTitle : public fw::Label, public paneChild {
public:
    groupTitle(QWidget* parent, qint64 index) : fw::Label(parent) { _SetIndex(index); }
};

}
