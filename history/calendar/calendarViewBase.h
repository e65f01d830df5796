#pragma once
// The history calendar's data model: the chart items of the shown period, the per-column
// lists the hit test searches, the grid geometry, the selection, the note icons and the
// view preferences every calendar shares. It draws nothing; its subclass paints, lays
// out and handles input, and hooks in through the four Event_ methods.
#include "controls/integration/HostCanvasDelegates.h"
#include "fw/Date.h"
#include "fw/ui/ContainerControl.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class aggregatedDataObject;
class nocturoDatabase;
class shchartItem;
class shChartTimedItem;
class shChartGroup;
class shChartNote;
class shChartLabel;
class shChartColumnLabel;

class calendarViewBase : public fw::ContainerControl, public HostCanvasDelegate {
    Q_OBJECT

public:
    // Bit of a chart item's status that marks the selected item; only the selectedItem
    // setter changes it.
    static constexpr qint64 kStatusSelected = 8;

    explicit calendarViewBase(QWidget* parent);
    ~calendarViewBase() override;

    // Registers the view's native messages with the calendar, loads the shared
    // preferences and then raises Event_Open, so the subclass sets itself up with the
    // preferences in place.
    void Open() final;
    void Close() final;

    bool hasItems() const;
    // Empties the four item lists; the selection, the column lookups, the labels, the
    // geometry, the overview data and the row-id bounds stay until the loader and the
    // layout rebuild them.
    void reset();
    // Dark wakes first, then items of interest, sleeps and notes.
    std::shared_ptr<shChartTimedItem> findTimedItemViaRowID(qint64 rowid) const;
    virtual void makeIcons();
    virtual void calculateDailyAverages();
    // One note picture: a bubble in colour with the named symbol in it, drawn in tint
    // (without a tint, in its own black), at the backing scale of the view's window.
    virtual QImage createNoteIcon(const QString& symbolName, const QColor& colour,
                                  const std::optional<QColor>& tint);
    // The item under a point of the grid canvas: the first of its column's lookup that
    // lies under it, so a note wins over a dark wake, which wins over an item of
    // interest, which wins over a sleep.
    std::shared_ptr<shChartTimedItem> findTimedItemAt(double x, double y) const;
    void updateIcons();

    std::shared_ptr<shChartTimedItem> selectedItem() const { return mSelectedItem; }
    // Moves the selected bit from the old item to the new one (each raising
    // Event_invalidateItem), then raises Event_selectionChanged; selecting the same item
    // again repeats all of it.
    void setSelectedItem(std::shared_ptr<shChartTimedItem> item);

    // "Dec 12, '24 at 9:41:07 PM": the abbreviated date with a two-digit year and the
    // long time.
    static QString displayDateTime(const fw::Date& date);

    static QString kDateYesterdayCaption(const QString& language = {});
    static QString kDateTodayCaption(const QString& language = {});
    static QString kCaptionMidday(const QString& language = {});
    static QString kCaptionMidnight(const QString& language = {});

    // The view preferences every calendar shares. Reads give what was last loaded or set;
    // writes store the user default at once and change nothing on screen: the writer
    // announces the change so that the windows reload.
    static bool ignoreAutomatedWakes() { return mignoreAutomatedWakes; }
    static bool ignoreNotificationWakes() { return mignoreNotificationWakes; }
    static bool ignoreNocturoUpdates() { return mignoreNocturoUpdates; }
    static bool showBatteryAsmAh() { return mshowBatteryAsmAh; }
    static bool showBluetoothScreenWakes() { return mshowBluetoothScreenWakes; }
    static bool verticalOrderNewestFirst() { return mverticalOrderNewestFirst; }
    static void setIgnoreAutomatedWakes(bool value);
    static void setIgnoreNotificationWakes(bool value);
    static void setIgnoreNocturoUpdates(bool value);
    static void setShowBatteryAsmAh(bool value);
    static void setShowBluetoothScreenWakes(bool value);
    static void setVerticalOrderNewestFirst(bool value);

    // HostCanvasDelegate: gestures do nothing over the calendar, it shows no focus ring
    // and keeps the default clipping; an appearance change renders the icons again.
    void gesture_rotate(QWidget* view, QNativeGestureEvent* event) override;
    void gesture_magnify(QWidget* view, QNativeGestureEvent* event) override;
    void gesture_smartMagnify(QWidget* view, QNativeGestureEvent* event) override;
    bool drawFocusRingMask(QWidget* view, QPainter& context) override;
    bool disableBoundsClipping(QWidget* view) override;
    void viewDidChangeEffectiveAppearance(QWidget* view) override;
    // A change of scale reaches the calendar through its window, which calls updateIcons.
    void viewDidChangeBackingProperties(QWidget* view) override;

    QImage noteIconCaution;
    QImage noteUserCreated;
    QImage noteIconWakeForACAdaptor;
    QImage noteIconWakeNotification;
    QImage noteIconWakeAutomated;
    double gridRectVerticalScale = 0;
    // Shared with the history window, which reads it, and the loader, which replaces it.
    std::shared_ptr<aggregatedDataObject> overviewData;
    QImage noteIconNocturo;
    // While it is null the loader renders every icon before it loads a period.
    QImage noteIconMac;
    QImage noteIconSettings;
    std::vector<std::shared_ptr<shChartNote>> notes;
    std::vector<std::shared_ptr<shChartLabel>> rowLabels;
    double dayWidth = 0;
    std::optional<QRectF> gridRect;
    double hourHeight = 0;
    std::vector<std::shared_ptr<shChartColumnLabel>> columnLabels;
    // The newest day of the period at 23:59:59.
    std::optional<fw::Date> calendarStartDate;
    // 03:00:00 fourteen days before calendarStartDate.
    std::optional<fw::Date> calendarEndDate;
    qint64 dayCount = 0;
    std::vector<std::shared_ptr<shChartGroup>> screenOff;
    std::shared_ptr<shChartTimedItem> lastMouseOver;
    std::vector<std::shared_ptr<shChartGroup>> darkWakes;
    std::vector<std::shared_ptr<shChartGroup>> itemsOfInterest;
    // Not owned: the tracker's live history or a file the window opened, both of which
    // outlive the calendar. Windows tell the two apart by this object's identity.
    nocturoDatabase* database = nullptr;
    // One collection per column index, in the order the layout added the items: notes,
    // then dark wakes, items of interest and sleeps.
    std::vector<std::vector<std::shared_ptr<shchartItem>>> columnLookups;
    qint64 rowIDMaximum = 0;
    qint64 rowIDMinimum = 0;
    double chartScale = 1.0;
    bool isMacBook = false;
    // Absent exactly while nothing is selected.
    std::optional<QPainterPath> selectedItemHighlightPath;
    QImage noteIconBluetoothWake;
    QImage noteIconError;
    bool iconsNeedUpdating = false;

protected:
    // Raised for the old item, then the new one, when the selection moves its bit.
    virtual void Event_invalidateItem(shChartTimedItem& item) { (void)item; }
    virtual void Event_selectionChanged() {}
    virtual void Event_Open() {}
    virtual void Event_updateIcons() {}

    static inline bool mverticalOrderNewestFirst = false;

private:
    std::shared_ptr<shChartTimedItem> mSelectedItem;

    static inline bool mignoreAutomatedWakes = false;
    static inline bool mignoreNotificationWakes = false;
    static inline bool mignoreNocturoUpdates = false;
    static inline bool mshowBatteryAsmAh = false;
    static inline bool mshowBluetoothScreenWakes = false;
};
