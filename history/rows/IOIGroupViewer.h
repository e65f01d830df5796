#pragma once
// The popover that lists the occurrences of one group of records, or of one wake reason:
// a row per occurrence with its date and time, and beside it its duration or its wake
// reason. Selecting a row selects the record in the history window's calendar while the
// sidebar keeps what it shows; a double click closes the popover and selects the record
// as an ordinary selection, so the sidebar explains it; Escape closes the popover. The
// headers sort by their column.
#include "controls/dressing/KLPopover.h"
#include "fw/Date.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace fw {
class Label;
}
class KLDateFormatter;
class KLListboxForAqua;
class shChartGroup;
class shChartTimedItem;
class sleepHistoryViewer;

class IOIGroupViewer : public KLPopover {
    Q_OBJECT

public:
    using groupCollection = QList<std::shared_ptr<shChartGroup>>;

    explicit IOIGroupViewer(QWidget* parent = nullptr);
    ~IOIGroupViewer() override;

    void Open() override;

    KLListboxForAqua& Listbox1() const { return *list_; }
    fw::Label& listTitle() const { return *title_; }
    fw::Label& recordCountLabel() const { return *count_; }

    // One row for an occurrence that began (or ended) at date. Without a duration (an
    // occurrence that has not ended) the duration column stays empty.
    void addRecord(const fw::Date& date, std::optional<double> duration, qint64 rowid);
    // By each record's start, with its duration.
    void listGroup(const groupCollection& items, sleepHistoryViewer* window);
    // By each record's end, with its duration.
    void listGroupUsingEndDate(const groupCollection& items, sleepHistoryViewer* window);
    // By each sleep's start, with its wake reason; every item must be a screen-off record.
    void listGroupWithWakeReason(const groupCollection& items, sleepHistoryViewer* window);

    // The calendar's record of the selected row; null with no selection or when the
    // calendar no longer shows it.
    std::shared_ptr<shChartTimedItem> getMatchingItem() const;
    // Writes the row count and fits the popover's height to the rows.
    void setHeight();
    // The first column takes the whole width.
    void hideDuration();

    // The drawn text of a cell (its sort text is the cell's own text).
    QString displayTextAt(int row, int column) const;
    // The share of the width of the first column (the second takes the rest).
    double firstColumnShare() const { return firstColumnShare_; }
    int sortColumn() const { return sortColumn_; }
    int sortDirection(int column) const;

    QPointer<sleepHistoryViewer> documentWindow;
    // Seconds of a monotonic clock at the last single click on the rows; 0 before any.
    double lastClick = 0;
    std::shared_ptr<KLDateFormatter> dateFormatter;
    double today = 0;
    double yesterday = 0;

    // The rules of the rows and the layout, kept apart so that they can be checked alone.
    struct rules {
        // Equal exactly when two dates fall on the same calendar day.
        static double dayKey(const fw::Date& date);
        // Whole seconds in plain digits: sorts chronologically among ten-digit stamps.
        static QString dateSortText(const fw::Date& date);
        // Whole seconds with leading zeros to 27 digits, so texts sort as numbers; empty
        // without a duration.
        static QString durationSortText(std::optional<double> seconds);
        // "Today", "Yesterday" or the formatted day.
        static QString dateCaption(const fw::Date& date, double today, double yesterday,
                                   const KLDateFormatter& formatter);
        static int popoverHeight(int rowCount, int rowHeight, int headerHeight);
        // The column whose running width total first exceeds x; 0 when none does.
        static int columnAt(const QList<int>& widths, int x);
        // Descending after ascending, ascending otherwise (1 ascending, -1 descending).
        static int nextDirection(int current) { return current == 1 ? -1 : 1; }
    };

    static constexpr int kDefaultRowHeight = 25;
    static constexpr int kMaxListHeight = 340;
    static constexpr int kChromeHeight = 74;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addRow(const fw::Date& date, const QString& secondSort, const QString& secondText, qint64 rowid);
    void listByDate(const groupCollection& items, sleepHistoryViewer* window, bool byEnd);
    bool listMouseDown(const QPoint& position);
    void headerMouseDown(int x);
    void listChange();
    void applyColumnWidths();
    static double ticksNow();

    KLListboxForAqua* list_ = nullptr;
    fw::Label* title_ = nullptr;
    fw::Label* count_ = nullptr;
    double firstColumnShare_ = 0.65;
    int sortColumn_ = 0;
    QList<int> directions_ = {0, 0};
};
