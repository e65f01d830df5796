#pragma once
// The application's menu bar: the File, Edit, View, Window and Help menus with every item
// the program's windows and the application object find by name. It lives in the kit's
// widget library rather than with the application object because every window's library
// installs it as the window's menu bar, the help viewer's (help/ui) among them, and those
// libraries lie below the application in the layer chain.
#include "fw/ui/MainMenuBar.h"

class MainMenuBar : public fw::MainMenuBar {
public:
    // Builds the five menus and all their items. Windows share one bar: use instance().
    MainMenuBar();

    // The one shared bar, built on the first call and kept for the life of the process.
    // An exception while building reaches the caller and leaves no bar behind, so the
    // next call builds afresh.
    static MainMenuBar& instance();
};

// The shared bar's items that the program reaches by accessor; each is found by name and
// is never null once the bar is built.
fw::MenuItem* ViewZoomIn();
fw::MenuItem* ViewZoomOut();
fw::MenuItem* ViewZoomtoFit();
fw::MenuItem* HelpApphelp();
fw::MenuItem* HelpAboutAppName();
fw::MenuItem* HelpCheckforUpdates();
