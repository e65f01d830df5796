#include "history/infopanel/Infopanel.h"

#include "fw/ui/Label.h"
#include "help/helpBook.h"
#include "history/calendar/calendarViewBase.h"
#include "tracking/items/shChartGroup.h"

namespace {

const QString kInfopanelHelpIndex = QStringLiteral("index.html");
constexpr int kInfopanelMargin = 12;

}

Infopanel::Infopanel(QWidget* parent) : fw::ContainerControl(parent)
{
    resize(300, 300);
    summary_ = new fw::Label(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    summary_->setBounds(kInfopanelMargin, kInfopanelMargin, 300 - 2 * kInfopanelMargin, 300 - 2 * kInfopanelMargin);
    summary_->setLocks(true, true, true, true);
}

Infopanel::~Infopanel() = default;

void Infopanel::setChartItem(const std::shared_ptr<shChartTimedItem>& item)
{
    mchartItem = item;
    rebuild();
}

QString Infopanel::contextualHelpPage() const
{
    return kInfopanelHelpIndex;
}

void Infopanel::displayContextHelp()
{
    help::showPage(contextualHelpPage());
}

QString Infopanel::summaryText() const
{
    if (!mchartItem)
        return {};
    QStringList lines{mchartItem->Title};
    if (mchartItem->startDate) {
        QString times = calendarViewBase::displayDateTime(*mchartItem->startDate);
        if (const auto* group = dynamic_cast<const shChartGroup*>(mchartItem.get()); group && group->endDate)
            times += QStringLiteral(" - ") + calendarViewBase::displayDateTime(*group->endDate);
        lines << times;
    }
    if (!mchartItem->overview.isEmpty())
        lines << QString() << mchartItem->overview.trimmed();
    return lines.join(QLatin1Char('\n'));
}

void Infopanel::rebuild()
{
    // History text: never interpreted as markup.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setText(summaryText());
}
