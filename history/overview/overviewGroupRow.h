#pragma once
// The group row the overview lists its groups with. Until the rows library has its own
// `IOIGroupView`, a plain clickable row with the same filling interface stands in (a name
// and the group's share of the section), so the panel's sections and layout are whole.
#if __has_include("history/rows/IOIGroupView.h")
#include "history/rows/IOIGroupView.h"
#else
#include "fw/Format.h"
#include "fw/ui/Label.h"
#include "history/rows/infoPanelInfoListItem.h"
#include "tracking/items/shChartGroup.h"

#include <QList>

#include <algorithm>
#include <memory>

class IOIGroupView : public infoListItemClickable {
public:
    explicit IOIGroupView(QWidget* parent) : infoListItemClickable(parent)
    {
        resize(262, 24);
        name_ = new fw::Label(this);
        name_->QWidget::setGeometry(8, 3, 190, 18);
        name_->setLocks(true, true, true, false);
        value_ = new fw::Label(this);
        value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value_->QWidget::setGeometry(200, 3, 54, 18);
        value_->setLocks(false, true, true, false);
    }

    void setDetails(const QList<std::shared_ptr<shChartGroup>>& group, qint64 total)
    {
        setDetails(group.isEmpty() || !group.first() ? QString() : group.first()->Title, group, false, total);
    }
    void setDetails(const QString& name, QList<std::shared_ptr<shChartGroup>> group, bool reverse, qint64 total)
    {
        if (reverse)
            std::reverse(group.begin(), group.end());
        records = group;
        setToolTip(plainToolTip(name));
        name_->QLabel::setText(name);
        const double count = double(group.size());
        value_->QLabel::setText(total != 0 ? fw::Format(count / double(total), QStringLiteral("0%"))
                                           : fw::Format(count, QStringLiteral("###,###,###,###")));
    }

    QList<std::shared_ptr<shChartGroup>> records;
    bool useEndDateTime = false;
    bool hideDuration = false;

private:
    fw::Label* name_ = nullptr;
    fw::Label* value_ = nullptr;
};
#endif
