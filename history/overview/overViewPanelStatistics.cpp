// The overview's content: the statistics text, the gauge's day values and the three
// sections of rows, rebuilt from the period's record on every call.
#include "history/overview/overViewPanel.h"

#include "bridge/Foundation.h"
#include "controls/gauges/KLDailyAverageGauge.h"
#include "fw/Format.h"
#include "fw/Thread.h"
#include "fw/ui/TextArea.h"
#include "history/calendar/calendarViewLTR.h"
#include "history/rows/IOIGroupView.h"
#include "history/rows/infoPanelInfoListItem.h"
#include "history/rows/infoPanelWakeReasonView.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// The dark-wake reason rows list the period's dark wakes when clicked.
constexpr qint64 kOverviewDarkWakeEntryType = 5;

QString overviewDuration(double seconds)
{
    return Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
        seconds, Foundation::NSDateComponentsFormatterUnitsStyleAbbreviated, false, false);
}

QTextCharFormat overviewCharFormat(const QFont& font, const QColor& color)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    return format;
}

}

// The zero test also keeps the division from running on zero screen-off time. Example: 6 wakes
// over 7200 seconds gives 6 / 7200 × 3600 = 3.0 per hour.
double overViewPanel::insomniaRate(qint64 wakeUps, double screenOffSeconds)
{
    if (wakeUps == 0 || screenOffSeconds == 0)
        return 0;
    return double(wakeUps) / screenOffSeconds * 3600;
}

QStringList overViewPanel::statisticLines(const aggregatedDataObject& data)
{
    // The share is a fraction of screen-off time: 0.05 becomes 180 seconds per hour in the third
    // line and 4320 seconds per day in the fourth.
    const double share = data.wakeupTimeAveragePercent;
    // The digit-group pattern writes nothing for 0, which would read " times".
    const QString count = data.wakeUpsTotalCount == 0
                              ? QStringLiteral("0")
                              : fw::Format(double(data.wakeUpsTotalCount), QStringLiteral("###,###,###,###,###,###"));
    const QString rate = fw::Format(insomniaRate(data.wakeUpsTotalCount, data.screenOffTimeTotal), QStringLiteral("0.0"));
    // The label goes before the tab; the continuation lines carry only a space there, so their
    // values line up at the tab stop under the Insomnia value.
    return {QStringLiteral("Screen Off\t") + overviewDuration(data.screenOffTimeTotal),
            QStringLiteral("Insomnia\t") + count + QStringLiteral(" times, ") + rate + QStringLiteral(" per hour"),
            QStringLiteral(" \t") + overviewDuration(share * 3600) + QStringLiteral(" per hour (") +
                fw::Format(share, QStringLiteral("0.0%")) + QStringLiteral(")"),
            QStringLiteral(" \t") + overviewDuration(share * 86400) + QStringLiteral(" per day.")};
}

std::vector<double> overViewPanel::gaugeAverages(std::vector<double> previous,
                                                 const QList<aggregatedDataObject::Pair>& dailyAverages)
{
    // Padding with zeros or cutting to exactly 14 keeps every index up to 13 valid.
    previous.resize(14, 0.0);
    // An empty list gives -1 and the loop does not run, so all previous values stay. Example:
    // three days overwrite indices 0 to 2, and 3 to 13 keep the old values.
    const qsizetype last = std::min<qsizetype>(13, dailyAverages.size() - 1);
    for (qsizetype i = 0; i <= last; ++i) {
        const double screenOff = dailyAverages[i].first.toDouble();
        const double darkWakes = dailyAverages[i].second.toDouble();
        // Each pair is screen-off time first, dark-wake time second. Example: 1800 over 7200 gives
        // 0.25; a zero on either side gives 0.
        previous[std::size_t(i)] = darkWakes > 0 && screenOff > 0 ? darkWakes / screenOff : 0.0;
        fw::Thread::yield();
    }
    return previous;
}

void overViewPanel::setOverview(const std::shared_ptr<aggregatedDataObject>& data, const QList<groupCollection>& groups)
{
    const aggregatedDataObject empty;
    // A null record is shown as a default-constructed one, so the text, gauge and rows are still
    // rebuilt rather than left from the last call.
    const aggregatedDataObject& period = data ? *data : empty;
    writeStatistics(period);

    // The gauge's current values are passed in, so days the new period lacks keep what the
    // previous period put there.
    gauge_->averages = gaugeAverages(gauge_->averages, period.dailyAverages);
    gauge_->chartHeightPercent =
        period.wakeupTimeAveragePercent > 0 ? 2 * period.wakeupTimeAveragePercent : 0.1;
    gauge_->updatedData();

    // The order matters: old rows go first, new ones are added, and then the layout reads the new
    // text height and row stack.
    removeListItems();
    addSections(period, groups);
    updateLayout();
}

void overViewPanel::writeStatistics(const aggregatedDataObject& data)
{
    QTextDocument* document = textArea_->document();
    document->clear();
    const QColor textColor = palette().color(QPalette::Text);
    QTextCursor cursor(document);
    // One edit block: the text is laid out once, after the last line.
    cursor.beginEditBlock();
    QFont title = font();
    title.setPixelSize(15);
    title.setBold(true);
    cursor.insertText(QStringLiteral("Overview"), overviewCharFormat(title, textColor));

    QFont body = font();
    body.setPixelSize(12);
    const QTextCharFormat bodyFormat = overviewCharFormat(body, textColor);
    // Before any panel has opened, the lines get a plain block format without the hanging tab.
    const QTextBlockFormat paragraph = mctParagraphStyle.value_or(QTextBlockFormat());
    // The title's line, then an empty one, then a paragraph per statistic.
    cursor.insertBlock(paragraph, bodyFormat);
    for (const QString& line : statisticLines(data)) {
        cursor.insertBlock(paragraph, bodyFormat);
        cursor.insertText(line, bodyFormat);
    }
    cursor.endEditBlock();

    // The viewport width is used once it is laid out; before that, its width may be 0, so the
    // widget's own width is used instead.
    document->setTextWidth(textArea_->viewport()->width() > 0 ? textArea_->viewport()->width() : textArea_->width());
    // The document height is rounded down to whole points and becomes the text area's height,
    // which updateLayout measures from.
    textArea_->resize(textArea_->width(), int(std::floor(document->size().height())));
}

void overViewPanel::addSections(const aggregatedDataObject& data, const QList<groupCollection>& groups)
{
    if (!groups.isEmpty()) {
        addListItem(new infoListHeader(infoListGroup(), kHeaderItemsOfInterest()));
        // Each group's share is its item count over all items in every group: groups of 3 and 1
        // give 75% and 25%.
        qint64 total = 0;
        for (const groupCollection& group : groups)
            total += group.size();
        for (const groupCollection& group : groups) {
            auto* row = new IOIGroupView(infoListGroup());
            addListItem(row);
            row->setDetails(group, total);
            fw::Thread::yield();
        }
    }

    if (!data.insomniaWakeReasons.isEmpty()) {
        addListItem(new infoListHeader(infoListGroup(), kheaderInsomnia()));
        qint64 total = 0;
        // Each pair is a count first and a reason name second; the total is the sum of the counts.
        for (const aggregatedDataObject::Pair& reason : data.insomniaWakeReasons)
            total += reason.first.toLongLong();
        for (const aggregatedDataObject::Pair& reason : data.insomniaWakeReasons) {
            auto* row = new infoPanelWakeReasonView(infoListGroup());
            addListItem(row);
            row->setDetails(reason.second.toString(), reason.first.toLongLong(), kOverviewDarkWakeEntryType, total);
            fw::Thread::yield();
        }
    }

    if (!data.screenWakeReasons.isEmpty()) {
        addListItem(new infoListHeader(infoListGroup(), kHeaderScreenWakes()));
        qint64 total = 0;
        // Here the pair is a name first and its screen events second; the total counts events
        // across all reasons.
        for (const aggregatedDataObject::Pair& reason : data.screenWakeReasons)
            total += reason.second.value<calendarViewLTR::screenItemCollection>().size();
        for (const aggregatedDataObject::Pair& reason : data.screenWakeReasons) {
            groupCollection sleeps;
            for (const std::shared_ptr<shChartScreenEvent>& sleep :
                 reason.second.value<calendarViewLTR::screenItemCollection>())
                sleeps.append(sleep);
            auto* row = new IOIGroupView(infoListGroup());
            addListItem(row);
            // These rows list their events reversed, and the two display flags are set after the
            // details are filled.
            row->setDetails(reason.first.toString(), sleeps, true, total);
            row->useEndDateTime = true;
            row->hideDuration = true;
            fw::Thread::yield();
        }
    }
}
