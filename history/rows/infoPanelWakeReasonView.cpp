#include "history/rows/infoPanelWakeReasonView.h"

#include "fw/Format.h"
#include "fw/ui/Label.h"

namespace {

// The kernel's reasons read as device paths; the friendly form keeps the device names and
// drops the path separators and bus prefixes.
QString friendlyWakeReason(const QString& reason)
{
    QString text = reason.trimmed();
    if (text.startsWith(QStringLiteral("EC."), Qt::CaseInsensitive))
        text = text.mid(3);
    text.replace(QLatin1Char('/'), QLatin1Char(' '));
    return text.simplified();
}

}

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
    return showOriginalReasons ? reason : friendlyWakeReason(reason);
}
