#pragma once
// The floating window of the calendar's and the sidebar's display preferences. It keeps no
// setting of its own: each control shows one shared preference of the calendar, the info
// panel or the wake-reason rows, stores a change at once and announces it to the history
// window. One window at a time, through viewOptions::implicitWindow().
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "fw/ui/CheckBox.h"
#include "fw/ui/Window.h"

#include <QPointer>
#include <QRadioButton>

namespace fw {
class Canvas;
class Label;
}

class viewOptions : public fw::Window {
    Q_OBJECT

public:
    // The messages the history window acts on.
    static inline const QString kViewModeChanged = QStringLiteral("nocturo.calendarViewLTR.viewModeChanged");
    static inline const QString kCalendarNeedsRefreshing =
        QStringLiteral("sleepHistoryViewer.calendarView-needsRefreshing");
    static inline const QString kSidebarUpdateSelectedItem =
        QStringLiteral("sleepHistoryViewer.sidebar-updateSelectedItem");
    // Where the window's frame is kept between openings.
    static inline const QString kFrameAutosaveName = QStringLiteral("viewOptionsWindow");

    // A member of a radio-button array: the index tells the members apart.
    class radioMember : public QRadioButton, public fw::Control {
    public:
        radioMember(QWidget* parent, int index);
        const int index;
    };
    // A member of a check-box array.
    class checkMember : public fw::CheckBox {
    public:
        checkMember(QWidget* parent, int index);
        const int index;
    };

    // The open window, or a new one (hidden, its controls loaded). A function named after
    // the class would be its constructor, hence the name.
    static viewOptions* implicitWindow();

    viewOptions();

    // True while Open loads the preferences into the controls: handlers then do nothing.
    bool updating = false;

    fw::Canvas* Canvas1() const;
    fw::Canvas* calendarPeriodModeGroup() const;
    fw::Canvas* calenderPeriodGroup() const;
    radioMember* calendarVerticalOrder(int index) const;
    radioMember* calendarPeriodMode(int index) const;
    radioMember* calendarVisiblePeriod(int index) const;
    checkMember* calendarOptions(int index) const;
    checkMember* infoPanelOptions(int index) const;
    fw::Label* groupTitle(int index) const;
    NCWindowBackgroundManager* NCWBM() const;

    void calendarVerticalOrder_Action(radioMember& member);
    void calendarPeriodMode_Action(radioMember& member);
    void calendarVisiblePeriod_Action(radioMember& member);
    void calendarOptions_Action(checkMember& member);
    void infoPanelOptions_Action(checkMember& member);

    void Open() override;
    void Close() override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;

private:
    void _CreateControls0();
    template <class T>
    T* member(const QString& name, int index) const;
    void post(const QString& name, QObject* control);
};
