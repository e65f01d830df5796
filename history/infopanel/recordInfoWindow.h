#pragma once
// A document window showing one record's info panel on its own, opened by
// double-clicking a record in the calendar. It keeps the record it was given: nothing
// refreshes it, and it stays open when the history window closes.
#include "fw/ui/Window.h"

#include <QPointer>

class Infopanel;
class NCWindowBackgroundManager;
class NSScrollView;
class NSWindowCloseAnimation;

class recordInfoWindow : public fw::Window {
    Q_OBJECT

public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 500;
    // The panel's width beside a legacy scroller, which takes 15 points.
    static constexpr int kPanelWidthBesideScroller = 285;

    // Created hidden, titled "Untitled": the opener gives it its record, title and Show.
    recordInfoWindow();

    NSWindowCloseAnimation* closeAnimation() const;
    NCWindowBackgroundManager* NCWBM() const;
    NSScrollView* sidebarScroller() const;
    Infopanel* Infopanel1() const;

    virtual void sidebarScroller_scrollerStyleChanged(NSScrollView& sender);
    void AddMenuHandlers() override;
    void Open() override;
    bool CancelClose(bool appQuitting) override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;
    virtual bool _FileClose_Action();

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    QPointer<NSWindowCloseAnimation> mcloseAnimation;
    QPointer<NCWindowBackgroundManager> mNCWBM;
    QPointer<NSScrollView> msidebarScroller;
    QPointer<Infopanel> mInfopanel1;
};
