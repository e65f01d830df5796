#pragma once
// A row for one group of similar records: the group's name, and its share of the
// section's total (or, with no total, how many records it holds). A click lists the
// group's records in a popover beside the row, from the records themselves.
#include "history/rows/infoPanelInfoListItem.h"

#include <QList>
#include <memory>

namespace fw {
class Label;
}
class IOIGroupViewer;
class shChartGroup;

class IOIGroupView : public infoListItemClickable {
    Q_OBJECT

public:
    using groupCollection = QList<std::shared_ptr<shChartGroup>>;

    explicit IOIGroupView(QWidget* parent);

    // Named after the first record's title; an empty group is kept but raises
    // std::invalid_argument with both labels as they were.
    void setDetails(const groupCollection& group, qint64 total);
    // With reverse the row holds the records last first; the caller's list is unchanged.
    void setDetails(const QString& name, const groupCollection& group, bool reverse, qint64 total);

    fw::Label& settingName() const { return *name_; }
    fw::Label& settingStringValue() const { return *value_; }

    // The click lists the group in a popover.
    void action() override { showOccurrences(); }
    // A new popover listing the group, shown beside the row; null outside a history
    // window.
    IOIGroupViewer* showOccurrences();

    groupCollection IOIGroup;
    // List by each record's end rather than its start.
    bool useEndDateTime = false;
    // The popover shows the dates only.
    bool hideDuration = false;

private:
    void fill(const groupCollection& group, qint64 total);

    fw::Label* name_ = nullptr;
    fw::Label* value_ = nullptr;
};
