#pragma once
// A window showing one record's info panel on its own, opened by double-clicking a
// record in the calendar.
#include "fw/ui/Window.h"

#include <QPointer>

class Infopanel;
class NSScrollView;

class recordInfoWindow : public fw::Window {
    Q_OBJECT

public:
    recordInfoWindow();

    Infopanel* Infopanel1() const;
    NSScrollView* sidebarScroller() const;

    void Open() override;

private:
    QPointer<Infopanel> mInfopanel1;
    QPointer<NSScrollView> msidebarScroller;
};
