#pragma once
// The record info panel: the explanation of one record of the calendar in the history
// window's sidebar (and alone in a record info window). For now it shows the record's
// title, its times and its overview as plain text.
#include "fw/ui/ContainerControl.h"

#include <QString>

#include <memory>

class aggregatedDataObject;
class shChartTimedItem;

namespace fw {
class Label;
}

class Infopanel : public fw::ContainerControl {
    Q_OBJECT

public:
    // 300 points wide, hidden parts none; its host places and sizes it.
    explicit Infopanel(QWidget* parent);
    ~Infopanel() override;

    // The record shown; setting it rebuilds the panel (nullptr empties it).
    std::shared_ptr<shChartTimedItem> chartItem() const { return mchartItem; }
    void setChartItem(const std::shared_ptr<shChartTimedItem>& item);

    // Read while the panel is built; the host sets them before chartItem.
    bool isMacBook = false;
    std::shared_ptr<aggregatedDataObject> overviewData;

    // The help page for the record shown.
    QString contextualHelpPage() const;
    // Opens the help viewer on that page.
    void displayContextHelp();

    // The text the panel shows.
    QString summaryText() const;

private:
    void rebuild();

    std::shared_ptr<shChartTimedItem> mchartItem;
    fw::Label* summary_ = nullptr;
};
