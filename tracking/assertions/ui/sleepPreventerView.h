#pragma once
// The row that shows one application keeping the Mac awake in the sleep check's list: its
// icon, its name, the assertion's name, and a small action button whose menu reveals the
// application or brings it to the front. While the menu is open the sleep check's refresh
// timer stands still, so that the list is not rebuilt under it.
#include "fw/ui/ContainerControl.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "tracking/assertions/sleepPreventer.h"

#include <QWidget>

namespace fw {
class Timer;
}

// What a sleep-preventer row needs of the window it sits in: the sleep check window's
// refresh timer (1000 ms, repeating while the window shows), which rebuilds the list.
class sleepPreventerHost {
public:
    virtual ~sleepPreventerHost() = default;
    virtual fw::Timer& Timer1() = 0;
};

class sleepPreventerView : public fw::ContainerControl {
    Q_OBJECT

public:
    // Menu item tags.
    static inline const QString kTagShowInFinder = QStringLiteral("sif");
    static inline const QString kTagSwitch = QStringLiteral("switch");

    explicit sleepPreventerView(QWidget* parent = nullptr);

    // The record shown; set by the owner after filling the labels.
    sleepPreventerRef details;

    fw::ImageWell& appIcon() const { return *appIcon_; }
    fw::Label& appName() const { return *appName_; }
    fw::Label& assertionName() const { return *assertionName_; }
    fw::PushButton& hamburgermenu() const { return *hamburgermenu_; }

    // Moves the action button left to just after the end of the name; never right of
    // where it is. Call after the name's text is set.
    void updateLayout();

    // The action button's mouse events, at a point in the button's coordinates. Down stops
    // the window's refresh timer and answers true; up shows the menu when the release is
    // inside the button, acts on the choice and starts the timer again. Raise std::bad_cast
    // when the row is not in a sleep check window.
    bool hamburgermenu_MouseDown(int x, int y);
    bool hamburgermenu_MouseUp(int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void assertionName_Open();
    void hamburgermenu_Open();
    void showMenu();
    sleepPreventerHost& host() const;

    fw::ImageWell* appIcon_;
    fw::Label* appName_;
    fw::Label* assertionName_;
    fw::PushButton* hamburgermenu_;
};
