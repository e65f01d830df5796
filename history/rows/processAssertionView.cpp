#include "history/rows/processAssertionView.h"

#include "bridge/Foundation.h"
#include "fw/ui/Label.h"
#include "history/rows/infoPanelWakeReasonView.h"
#include "kit/KIVSystem.h"
#include "tracking/assertions/pmAssertionManagement.h"
#include "tracking/assertions/pmProcessAssertionGroup.h"

#include <QPainter>

#include <algorithm>

processAssertionView::processAssertionView(QWidget* parent) : infoListItemWithBGColor(parent)
{
    resize(262, 44);
    name_ = new fw::Label(this);
    name_->setObjectName(QStringLiteral("name"));
    QFont bold = font();
    bold.setBold(true);
    name_->setFont(bold);
    name_->QWidget::setGeometry(8, 3, 180, 18);
    name_->setLocks(true, true, true, false);
    time_ = new fw::Label(this);
    time_->setObjectName(QStringLiteral("time"));
    time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    time_->QWidget::setGeometry(190, 3, 64, 18);
    time_->setLocks(false, true, true, false);
    message_ = new fw::Label(this);
    message_->setObjectName(QStringLiteral("message"));
    message_->QWidget::setGeometry(8, 21, 246, 16);
    message_->setLocks(true, true, true, false);
    QFont small = font();
    small.setPointSizeF(std::max(8.0, small.pointSizeF() - 1));
    message_->setFont(small);
}

void processAssertionView::setAssertion(const pmProcessAssertionRef& assertion)
{
    try {
        fill(assertion);
    } catch (const std::exception&) {
        KIV::log(QStringLiteral("processAssertionView.setAssertion Unable to update the display as NOE occured."));
    }
}

void processAssertionView::setAssertionWithDateAndDuration(const pmProcessAssertionRef& assertion,
                                                           const fw::Date& start, double duration)
{
    try {
        fill(assertion);
        strip_.clear();
        std::vector<pmProcessAssertionRef> holds;
        if (auto group = std::dynamic_pointer_cast<pmProcessAssertionGroup>(assertion))
            holds = group->item;
        else
            holds.push_back(assertion);
        for (const pmProcessAssertionRef& hold : holds) {
            if (!hold || !hold->dateTime)
                throw std::runtime_error("no date");
            if (duration <= 0)
                continue;
            strip_.emplace_back((hold->dateTime->TotalSeconds() - start.TotalSeconds()) / duration,
                                hold->duration / duration);
        }
        update();
    } catch (const std::exception&) {
        KIV::log(QStringLiteral(
            "processAssertionView.setAssertionWithDateAndDuration Unable to update the display as NOE occured."));
    }
}

void processAssertionView::fill(const pmProcessAssertionRef& assertion)
{
    if (!assertion)
        throw std::runtime_error("no assertion");
    QString owner = assertion->processName;
    QString message = assertion->message;
    if (!infoPanelWakeReasonView::showOriginalReasons) {
        ns::Ref<ns::Image> icon;
        pmAssertionManagement::cleanedUpNameMessage(owner, message, icon);
    }
    name_->QLabel::setText(owner);
    message_->QLabel::setText(message);
    time_->QLabel::setText(Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
        assertion->duration, Foundation::NSDateComponentsFormatterUnitsStyleAbbreviated, false, false));
    QString createdFor = assertion->createdForApplicationName;
    if (createdFor.isEmpty())
        createdFor = assertion->processName;
    setToolTip(plainToolTip(assertion->assertionType + QStringLiteral(" for ") + createdFor));
}

void processAssertionView::paintEvent(QPaintEvent* event)
{
    infoListItemWithBGColor::paintEvent(event);
    if (strip_.empty())
        return;
    QPainter painter(this);
    const QRectF track(8, height() - 6, width() - 16, 3);
    QColor base = palette().color(QPalette::WindowText);
    base.setAlpha(30);
    painter.fillRect(track, base);
    const QColor mark = palette().color(QPalette::Highlight);
    for (const auto& [from, length] : strip_) {
        const double left = std::clamp(from, 0.0, 1.0);
        const double right = std::clamp(from + std::max(length, 0.01), 0.0, 1.0);
        painter.fillRect(QRectF(track.left() + left * track.width(), track.top(), (right - left) * track.width(),
                                track.height()),
                         mark);
    }
}
