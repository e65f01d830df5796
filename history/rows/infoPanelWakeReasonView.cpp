#include "history/rows/infoPanelWakeReasonView.h"

#include "fw/Format.h"
#include "fw/ui/Label.h"

infoPanelWakeReasonView::infoPanelWakeReasonView(QWidget* parent) : infoListItemClickable(parent)
{
    resize(262, 24);
    reason_ = new fw::Label(this);
    reason_->setObjectName(QStringLiteral("reason"));
    reason_->QWidget::setGeometry(8, 3, 190, 18);
    reason_->setLocks(true, true, true, false);
    value_ = new fw::Label(this);
    value_->setObjectName(QStringLiteral("value"));
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->QWidget::setGeometry(200, 3, 54, 18);
    value_->setLocks(false, true, true, false);
}

void infoPanelWakeReasonView::setDetails(const QString& reason, qint64 value, qint64 entryType, qint64 total)
{
    fullReason_ = reason;
    entryType_ = entryType;
    setToolTip(plainToolTip(reason));
    reason_->QLabel::setText(filterWakeReasonName(reason));
    const QString shown = total != 0 ? fw::Format(double(value) / double(total), QStringLiteral("0%"))
                                     : fw::Format(double(value), QStringLiteral("###,###,###,###"));
    value_->QLabel::setText(shown);
}

QString infoPanelWakeReasonView::filterWakeReasonName(const QString& reason)
{
    // The friendly names come with the reason token tables; until then every reason
    // shows as recorded.
    return reason;
}
