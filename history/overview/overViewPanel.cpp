#include "history/overview/overViewPanel.h"

#include "fw/Format.h"
#include "fw/Text.h"
#include "fw/ui/Label.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/items/shChartGroup.h"

namespace {

constexpr int kOverviewMargin = 12;

QString overviewHours(double seconds)
{
    return fw::Format(seconds / 3600.0, QStringLiteral("0.0")) + QStringLiteral(" hours");
}

}

overViewPanel::overViewPanel(QWidget* parent) : fw::ContainerControl(parent)
{
    resize(300, 492);
    summary_ = new fw::Label(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    summary_->setBounds(kOverviewMargin, kOverviewMargin, 300 - 2 * kOverviewMargin, 492 - 2 * kOverviewMargin);
    summary_->setLocks(true, true, true, true);
}

overViewPanel::~overViewPanel() = default;

void overViewPanel::setOverview(const std::shared_ptr<aggregatedDataObject>& data, const QList<groupCollection>& groups)
{
    data_ = data;
    groups_ = groups;
    // Titles and reasons come from the history: never interpreted as markup.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setText(overviewText());
}

QString overViewPanel::overviewText() const
{
    QStringList lines{QStringLiteral("Overview")};
    if (data_) {
        lines << QStringLiteral("Screen off: ") + overviewHours(data_->screenOffTimeTotal)
              << QStringLiteral("Dark wakes: ") + fw::Str(double(data_->wakeUpsTotalCount))
              << QStringLiteral("Awake while asleep: ") + fw::Format(data_->wakeupTimeAveragePercent * 100, QStringLiteral("0.0")) +
                     QStringLiteral("%");
    }
    if (!groups_.isEmpty()) {
        lines << QString() << QStringLiteral("Potential problems");
        for (const groupCollection& group : groups_) {
            if (!group.isEmpty() && group.first())
                lines << group.first()->Title + QStringLiteral(" (") + fw::Str(double(group.size())) +
                             QStringLiteral(")");
        }
    }
    if (data_ && !data_->insomniaWakeReasons.isEmpty()) {
        lines << QString() << QStringLiteral("Dark wake reasons");
        for (const auto& reason : data_->insomniaWakeReasons)
            lines << reason.second.toString() + QStringLiteral(" (") + reason.first.toString() + QStringLiteral(")");
    }
    return lines.join(QLatin1Char('\n'));
}
