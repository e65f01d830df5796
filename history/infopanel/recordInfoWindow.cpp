#include "history/infopanel/recordInfoWindow.h"

#include "controls/integration/NSScrollView.h"
#include "history/infopanel/Infopanel.h"

recordInfoWindow::recordInfoWindow()
{
    resize(300, 500);
    auto* scroller = new NSScrollView(this);
    scroller->setObjectName(QStringLiteral("sidebarScroller"));
    scroller->setBounds(0, 0, 300, 500);
    scroller->setLocks(true, true, true, true);
    scroller->setHasVerticalScroller(true);
    scroller->setHasHorizontalScroller(false);
    scroller->setDrawsBackground(false);
    msidebarScroller = scroller;

    auto* panel = new Infopanel(this);
    panel->setObjectName(QStringLiteral("Infopanel1"));
    mInfopanel1 = panel;
}

void recordInfoWindow::Open()
{
    msidebarScroller->setDocumentView(mInfopanel1);
}

Infopanel* recordInfoWindow::Infopanel1() const
{
    return mInfopanel1.data();
}

NSScrollView* recordInfoWindow::sidebarScroller() const
{
    return msidebarScroller.data();
}
