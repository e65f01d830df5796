#pragma once
// The overview panel: the statistics of the shown period (a text block, the daily-average
// gauge) and its rows (potential problems, dark-wake reasons, screen-wake reasons) in the
// history window's sidebar while no record is selected. It keeps neither the record nor
// the groups it is given: each setOverview turns them into text, gauge values and rows,
// and the panel makes itself exactly as tall as its content.
#include "fw/ui/ContainerControl.h"
#include "tracking/aggregatedDataObject.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class infoPanelInfoListItem;
class KLDailyAverageGauge;
class shChartGroup;

namespace fw {
class Canvas;
class TextArea;
}

class overViewPanel : public fw::ContainerControl {
    Q_OBJECT

public:
    // The items of interest that share one title.
    using groupCollection = QList<std::shared_ptr<shChartGroup>>;

    // 300 × 492 points at design; its host gives the width and the panel sets its height.
    explicit overViewPanel(QWidget* parent);
    ~overViewPanel() override;

    // Rebuilds the text, the gauge and every row from the period's statistics and its
    // items of interest grouped by title (in display order).
    void setOverview(const std::shared_ptr<aggregatedDataObject>& data, const QList<groupCollection>& groups);

    fw::TextArea* TextArea1() const { return textArea_; }
    fw::Canvas* infoListGroup() const { return listGroup_; }
    KLDailyAverageGauge* dailyAverages() const { return gauge_; }
    // The rows in display order.
    std::vector<infoPanelInfoListItem*> listItems() const;
    // The statistics text as plain text.
    QString overviewText() const;

    // Raised for the host at the end of Open.
    std::function<void()> OpenEvent;
    void Open() override;

    // The paragraph of the statistics lines, shared by every panel: a left tab at 80
    // points and wrapped lines hanging there. Absent until the first panel opens.
    static const std::optional<QTextBlockFormat>& ctParagraphStyle() { return mctParagraphStyle; }

    // Section headers, English by default.
    static QString kHeaderItemsOfInterest(const QString& language = {});
    static QString kheaderInsomnia(const QString& language = {});
    static QString kHeaderScreenWakes(const QString& language = {});

    // Dark wakes per hour of screen-off time; 0 when either is 0.
    static double insomniaRate(qint64 wakeUps, double screenOffSeconds);
    // The four statistic lines ("label\tvalue") of a period.
    static QStringList statisticLines(const aggregatedDataObject& data);
    // The gauge's 14 day values: the previous ones kept where the period has no day, each
    // day's dark-wake share of its screen-off time where it has one (0 unless both > 0).
    static std::vector<double> gaugeAverages(std::vector<double> previous,
                                             const QList<aggregatedDataObject::Pair>& dailyAverages);

protected:
    // A change of appearance gives the rows the alternating colours of the new one.
    void changeEvent(QEvent* event) override;

private:
    friend class overViewPanelTestAccess;

    void addListItem(infoPanelInfoListItem* item);
    void addSettingsToPanel(const QString& settings, const QStringList& keys);
    void updateLayout();
    void removeListItems();

    void TextArea1_Open();
    void dailyAverages_Open();
    void writeStatistics(const aggregatedDataObject& data);
    void addSections(const aggregatedDataObject& data, const QList<groupCollection>& groups);

    static inline std::optional<QTextBlockFormat> mctParagraphStyle;

    std::vector<QPointer<infoPanelInfoListItem>> infoListItems;
    fw::TextArea* textArea_ = nullptr;
    fw::Canvas* listGroup_ = nullptr;
    KLDailyAverageGauge* gauge_ = nullptr;
};
