#pragma once
// The history calendar of fourteen days up to the newest record, laid out as day columns
// from left to right with the time of day running downwards. The grid canvas scrolls
// vertically inside a native scroll view; the hour labels stand in a canvas of their own
// beside it and follow its scrolling. In the 7-day view a switcher above the grid pages
// between the two halves of the period.
#include "history/calendar/calendarViewBase.h"

#include "controls/animation/KLRippleAnimation.h"
#include "fw/Date.h"
#include "fw/ui/Canvas.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace fw {
class Graphics;
class RowSet;
class SegmentedButton;
class Window;
}
class NSScrollView;
class QPainter;
class contentCacheCanvas;
class shChartScreenEvent;
class shchartItem;

// Ties a whole-day number to the x at which that day's column begins in the grid canvas.
struct anchorPoint {
    double dayInTime = 0;
    double x = 0;
};

// The caption over the first column of a week.
struct weekHeaderLabel {
    QString text;
    quint8 dayIndex = 0;
    double x = 0;
    double width = 0;
};

class calendarViewLTR : public calendarViewBase {
    Q_OBJECT

public:
    // The sleeps filed under one shown wake reason, in the order they were loaded.
    using screenItemCollection = QList<std::shared_ptr<shChartScreenEvent>>;
    // Shown wake reasons (compared ignoring letter case) to their sleeps, in the order
    // the reasons first came up.
    using wakeReasonDictionary = std::vector<std::pair<QString, std::shared_ptr<screenItemCollection>>>;

    // The ripple that greets a newly added note.
    class _wrapper_rippler : public KLRippleAnimation {
    public:
        explicit _wrapper_rippler(calendarViewLTR& owner) : owner_(owner) {}

    private:
        calendarViewLTR& owner_;
    };

    // Creates the view with its six controls.
    explicit calendarViewLTR(QWidget* parent);
    ~calendarViewLTR() override;

    // ---- Frame: construction, controls and the scroll view (calendarViewLTR.cpp) ----
    NSScrollView* NSScrollView1() const;
    fw::Canvas* calendarGrid() const;
    fw::SegmentedButton* pageSwitcher() const;
    fw::Canvas* headerColumn() const;
    contentCacheCanvas* contentCacheCanvas1() const;
    _wrapper_rippler* rippler() const;
    void NSScrollView1_Open(NSScrollView& sender);
    void NSScrollView1_scrollChanged(NSScrollView& sender, const QRectF& rect);

    // Host events; each is raised only while its handler is set.
    std::function<void()> selectionChanged;
    std::function<void(const std::shared_ptr<shchartItem>& item)> showDetailedInfo;
    std::function<void(const std::shared_ptr<shchartItem>& item)> doubleClicked;

    // ---- Layout, day range, zoom and redraw (calendarViewLTRLayout.cpp) ----
    // Grid geometry and the place of every item, note and caption; repaints the grid.
    virtual void updateLayout();
    virtual void zoomChart(double factor);
    virtual void scrollToItem(const std::shared_ptr<shChartTimedItem>& item);
    // Makes the view follow a change of the shared view preferences.
    virtual void viewModeChanged();
    // "d MMMM yyyy ~ d MMMM yyyy" of the period's first and last day.
    QString formatDatePeriod(const fw::Date& start, qint64 days) const;
    // What recalibrateDayRange puts on the page switcher's two segments: the periods of
    // the earlier and the later week, and their widths.
    QString segmentTitles[2];
    qint64 segmentWidths[2] = {0, 0};

    // ---- Painting of the grid and the hour header, note icons (calendarViewLTRPaint.cpp,
    // calendarViewLTRHeader.cpp) ----
    void calendarGrid_Open(fw::Canvas& sender);
    void calendarGrid_Paint(fw::Canvas& sender, fw::Graphics& g, const fw::PaintAreas& areas);
    void headerColumn_Paint(fw::Canvas& sender, fw::Graphics& g, const fw::PaintAreas& areas);
    virtual void updateHeaderColumn();
    // The grid and the hour column painted from the view's data alone into bounds (the
    // canvas's size); the two Paint handlers hand them their canvas's painter.
    void paintGrid(QPainter& p, const QRectF& bounds);
    void paintHeaderColumn(QPainter& p, const QRectF& bounds);
    // The 25 hour labels, from the end of the day to its start, right-aligned 16 points
    // inside a column of that width.
    void makeRowLabels(double columnWidth);

    // ---- Pointer, selection and the context menu (calendarViewLTRPointer.cpp,
    // calendarViewLTRMenu.cpp) ----
    bool calendarGrid_MouseDown(fw::Canvas& sender, int x, int y);
    void calendarGrid_MouseMove(fw::Canvas& sender, int x, int y);
    void calendarGrid_MouseDrag(fw::Canvas& sender, int x, int y);
    void calendarGrid_MouseUp(fw::Canvas& sender, int x, int y);
    void calendarGrid_MouseExit(fw::Canvas& sender);
    void calendarGrid_DoubleClick(fw::Canvas& sender, int x, int y);
    bool calendarGrid_ConstructContextualMenu(fw::Canvas& sender, QMenu& base, int x, int y);
    bool calendarGrid_ContextualMenuAction(fw::Canvas& sender, QAction& hitItem);

    // ---- Paging, animations, keys, menus and item events (calendarViewLTRPaging.cpp,
    // calendarViewLTREvents.cpp) ----
    void pageSwitcher_Pressed(fw::SegmentedButton& sender, int segmentIndex);
    void pageAnimationCallback();
    void displayNoteAddedAnimation(qint64 rowid);
    void AddMenuHandlers(fw::Window& window) override;
    void EnableMenuItems() override;
    bool Event_KeyDown(const QString& key);
    bool _ViewZoomIn_Action();
    bool _ViewZoomOut_Action();
    bool _ViewZoomtoFit_Action();

    // Loads the fourteen days that end with the newest event start or session end: sets
    // the period, reads its rows, rebuilds the items and the overview data, ranks the
    // dark-wake reasons and selects again the record that was selected. Database errors
    // propagate; what was done before them stays.
    void showLast14Days();

    // Turns the period's rows (oldest first) into chart items, then installs a new
    // overview record with the insomnia average and the ranked screen wake reasons.
    void displayRecords(fw::RowSet& rows);

    // One sleep of the period: its overview text, shown wake reason, derived wake note,
    // class and statistics. Results go back through the references, into `data` and into
    // the view's lists.
    void displayScreenEvent(double& sessionDuration, double duration, aggregatedDataObject& data, fw::RowSet& row,
                            double& insomniaFraction, qint64& insomniaSessionCount, double& insomniaFractionMinimum,
                            double& insomniaFractionMaximum, QString& overview, QString& wakeReason,
                            std::shared_ptr<shChartNote>& wakeNote, qint64& mAhChange,
                            std::shared_ptr<shChartScreenEvent>& screenEvent, wakeReasonDictionary& wakeReasonGroups,
                            std::shared_ptr<screenItemCollection>& wakeReasonGroup, const fw::Date& startDate,
                            const fw::Date& endDate);

    // Aligns the shown days to the period: the leftmost day, the week start and the
    // anchor of the day columns. Reads the period and leaves it as it is.
    virtual void recalibrateDayRange();

    // The fourteen days end at the newest day instead of being two calendar weeks.
    static bool isRollingView() { return misRolling; }
    static void setIsRollingView(bool value);
    // 14 day columns instead of 7.
    static bool show14Days() { return mshow14Days; }
    static void setShow14Days(bool value);

    // The first shown day, at the time of day of calendarStartDate.
    std::optional<fw::Date> leftMostDay;
    // The column of day d begins at anchor.x + (d - anchor.dayInTime) * dayWidth.
    anchorPoint anchor;
    // The 7-day view shows the earlier half of the period.
    bool prevWeekSelected = false;
    double todayDayInTime = 0;
    std::vector<weekHeaderLabel> weekLabels;
    // 1 Sunday ... 7 Saturday, from the current locale.
    qint64 weekStartsOnDay = 0;
    // One column tab at the origin.
    std::optional<QPainterPath> tabPath;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void Event_invalidateItem(shChartTimedItem& item) override;
    void Event_selectionChanged() override;
    void Event_Open() override;
    void Event_updateIcons() override;
    void Event_Resized();
    void Event_Resizing();
    // The container's KeyDown: keys the grid leaves unused go to Event_KeyDown.
    void keyPressEvent(QKeyEvent* event) override;
    // Repaints one item's area of the grid.
    virtual void invalidateItem(shchartItem& item);
    static QPainterPath makeTab(double x, double y, double width, double height, double radius);
    // The geometry part of updateLayout for a grid canvas of the given size: everything
    // but the controls.
    void layoutForGridSize(double width, double height);
    // Top of the visible area after a zoom that changed the grid's height from oldHeight
    // to newHeight, keeping the visible centre at the same fraction of the grid.
    static double zoomedVisibleTop(double visibleTop, double visibleHeight, double oldHeight, double newHeight);

private:
    void _CreateControls0();

    // ---- Frame (calendarViewLTR.cpp): the controls, created by _CreateControls0 ----
    QPointer<NSScrollView> mNSScrollView1;
    QPointer<fw::Canvas> mcalendarGrid;
    QPointer<fw::SegmentedButton> mpageSwitcher;
    QPointer<fw::Canvas> mheaderColumn;
    QPointer<contentCacheCanvas> mcontentCacheCanvas1;
    std::unique_ptr<_wrapper_rippler> mrippler;
    // Events: resizes raise Resized only once Open has run, as the framework does.
    bool eventsOpened_ = false;

    static inline bool misRolling = false;
    static inline bool mshow14Days = false;
};
