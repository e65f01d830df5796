#pragma once
// The overview panel: the statistics of the shown period and its potential problems,
// grouped by title, in the history window's sidebar. For now it shows them as plain text.
#include "fw/ui/ContainerControl.h"

#include <QList>
#include <QString>

#include <memory>

class aggregatedDataObject;
class shChartGroup;

namespace fw {
class Label;
}

class overViewPanel : public fw::ContainerControl {
    Q_OBJECT

public:
    // The items of interest that share one title.
    using groupCollection = QList<std::shared_ptr<shChartGroup>>;

    explicit overViewPanel(QWidget* parent);
    ~overViewPanel() override;

    // Rebuilds the panel from the period's statistics and its groups, in their order.
    void setOverview(const std::shared_ptr<aggregatedDataObject>& data, const QList<groupCollection>& groups);

    // What the panel was last given.
    const std::shared_ptr<aggregatedDataObject>& overviewData() const { return data_; }
    const QList<groupCollection>& groups() const { return groups_; }
    // The text the panel shows.
    QString overviewText() const;

private:
    std::shared_ptr<aggregatedDataObject> data_;
    QList<groupCollection> groups_;
    fw::Label* summary_ = nullptr;
};
