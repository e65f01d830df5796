#pragma once
// The history calendar of fourteen days up to the newest record, laid out left to right.
// This part of it loads the period: it finds the days to show, reads their rows and turns
// them into chart items and the period's statistics.
#include "history/calendar/calendarViewBase.h"

#include "fw/Date.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace fw {
class RowSet;
}
class shChartScreenEvent;

class calendarViewLTR : public calendarViewBase {
    Q_OBJECT

public:
    // The sleeps filed under one shown wake reason, in the order they were loaded.
    using screenItemCollection = QList<std::shared_ptr<shChartScreenEvent>>;
    // Shown wake reasons (compared ignoring letter case) to their sleeps, in the order
    // the reasons first came up.
    using wakeReasonDictionary = std::vector<std::pair<QString, std::shared_ptr<screenItemCollection>>>;

    explicit calendarViewLTR(QWidget* parent);
    ~calendarViewLTR() override;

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

    // Whether sleeps show the system's own wake-reason text instead of the classified
    // one; the info panel's preference, which that panel keeps here.
    static inline bool showOriginalReasons = false;

    // 1 Sunday ... 7 Saturday, from the current locale.
    qint64 weekStartsOnDay = 1;
    // The first shown day, at the time of day of calendarStartDate.
    std::optional<fw::Date> leftMostDay;
    // x: the day number of leftMostDay; the layout moves it for the 7-day view.
    QPointF anchor;
    qint64 todayDayInTime = 0;

private:
    static inline bool misRolling = false;
};
