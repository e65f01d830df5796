/*
 * Fills the popover's last sleep section from the tracker database. The newest event of type 2
 * with value 0 is joined to its session's end and to its sleep session's wake reason and dark wake
 * figures. These give the date, duration, wake reason and ranking shown, and each label is resized
 * to its text after it is set.
 */
#include "statusbar/statusBarInfoWindow.h"

#include "statusbar/statusPopoverTexts.h"

#include "fw/Database.h"
#include "fw/Date.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "history/window/historyApplication.h"
#include "tracking/nocturoDatabase.h"

namespace {

// Descending start with LIMIT 1 makes the single row the most recent sleep. The LEFT JOINs keep
// the event even without a matching session or sleep session row.
const QString kLastSleepSelect = QStringLiteral(
    "SELECT events.rowid, events.startTotalSeconds, sessions.endTotalSeconds, sleepSessions.wakeReasonDiscovered, "
    "sleepSessions.darkWakeCount, sleepSessions.darkWakeTotalTime FROM events LEFT JOIN sessions ON "
    "events.sessionUUID = sessions.UUID LEFT JOIN sleepSessions ON events.sessionUUID = sleepSessions.UUID WHERE "
    "events.type = 2 and value = 0 ORDER BY startTotalSeconds DESC LIMIT 1");

fw::Date lastSleepDate(double totalSeconds)
{
    fw::Date date;
    date.setTotalSeconds(totalSeconds);
    return date;
}

// A label keeps one edge and takes the width its text needs.
void fitLastSleepLabel(fw::Label& label, bool keepRightEdge)
{
    // The right edge is read before the width changes. With left 100 and width 80 the edge is 180,
    // and a size hint of 60 then moves the left to 120.
    const int right = label.Left() + label.Width();
    label.setWidth(label.sizeHint().width());
    if (keepRightEdge)
        label.setLeft(right - label.Width());
}

}

void statusBarInfoWindow::displayLastSleep()
{
    nocturoDatabase* database = historyApplication::current().trackerDatabase();
    if (!database)
        return;
    fw::RowSet row = database->SelectSQL(kLastSleepSelect);
    if (row.RowCount() < 1)
        return;

    const fw::Date start = lastSleepDate(row.Column(QStringLiteral("startTotalSeconds")).DoubleValue());
    const double end = row.Column(QStringLiteral("endTotalSeconds")).DoubleValue();
    // An end of 0 gives no duration. The date and the ranking reason say the sleep is corrupted,
    // and the wake line holds only its caption. The duration label is emptied, and the ranking
    // number and the more info button are left untouched.
    if (end == 0) {
        labelEventDate_->setText(kCaptionLastSleepIsCorrupted());
        labelEventDuration_->setText(QString());
        labelWakeReason_->setText(kCaptionWokenBy());
        rankingGauge1_->setReason(kCaptionLastSleepIsCorrupted());
        return;
    }
    // Both ends are in total seconds: a start of 1000 and an end of 4600 give 3600, which is not a
    // short sleep.
    const double duration = lastSleepDate(end).TotalSeconds() - start.TotalSeconds();

    labelEventDate_->setText(statusPopoverTexts::eventDateText(start, fw::Date()));
    // The date label keeps its left edge and the duration label its right edge while they take
    // their text's width.
    fitLastSleepLabel(*labelEventDate_, false);
    labelEventDuration_->setText(statusPopoverTexts::durationText(duration));
    if (statusPopoverTexts::isShortSleep(duration))
        labelEventDuration_->setToolTip(statusPopoverTexts::shortSleepTooltip());
    fitLastSleepLabel(*labelEventDuration_, true);
    labelWakeReason_->setText(kCaptionWokenBy() + QLatin1Char(' ') +
                              row.Column(QStringLiteral("wakeReasonDiscovered")).StringValue().trimmed());

    // rankSleep fills rank and reason through its output parameters.
    qint64 rank = 0;
    QString reason;
    sleepRankingGauge::rankSleep(duration, double(row.Column(QStringLiteral("darkWakeCount")).IntegerValue()),
                                 row.Column(QStringLiteral("darkWakeTotalTime")).DoubleValue(), rank, reason);
    rankingGauge1_->setRanking(rank);
    rankingGauge1_->setReason(reason);
    // The more info button is enabled only after a sleep with an end has been displayed.
    moreInfoButton_->setEnabled(true);
    row.Close();
}
