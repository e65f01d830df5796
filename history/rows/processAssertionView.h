#pragma once
// A row of one process assertion (or one process's group of them): the owner's icon, a
// display name, the message, how long it was held, and, within a dark wake, a thin
// orange bar that marks when it was held.
#include "history/rows/infoPanelInfoListItem.h"
#include "tracking/assertions/pmAssertion.h"

#include <QImage>
#include <QRectF>

#include <utility>
#include <vector>

namespace fw {
class Canvas;
class Graphics;
class ImageWell;
class Label;
}

class processAssertionView : public infoListItemWithBGColor {
    Q_OBJECT

public:
    // Where a hold starts and how long it lasts, as fractions of the row's time window.
    using period = std::pair<double, double>;

    explicit processAssertionView(QWidget* parent);

    fw::Label& processDisplayName() const { return *processDisplayName_; }
    fw::Label& processDuration() const { return *processDuration_; }
    fw::Label& processMessage() const { return *processMessage_; }
    fw::ImageWell& iconWell() const { return *iconWell_; }
    fw::Canvas& visualMap() const { return *visualMap_; }
    // The names the record info panel's tests read.
    fw::Label& nameLabel() const { return processDisplayName(); }
    const std::vector<period>& timeStrip() const { return assertionPeriods; }

    // Shows the owner's icon beside the name and moves the name and message right to
    // make room; the message keeps its right edge. A null image changes nothing.
    void setIcon(const QImage& image);

    void setAssertion(const pmProcessAssertionRef& assertion);
    // Also marks the holds as periods of the window that starts at windowStart and
    // lasts windowLength seconds. A window without length marks nothing.
    void setAssertionWithDateAndDuration(const pmProcessAssertionRef& assertion, const fw::Date& windowStart,
                                         double windowLength);

    // The bar's rectangles for a bar of the given size: every period at least 4 wide,
    // none starting left of the bar, and one that would run past the right end moved
    // left to end there, keeping its width.
    static std::vector<QRectF> timeBarRectangles(const std::vector<period>& periods, double width, double height);
    void visualMap_Paint(fw::Graphics& g);

    // Unclipped; only added to, by setAssertionWithDateAndDuration.
    std::vector<period> assertionPeriods;

private:
    void fillTexts(const pmProcessAssertionRef& assertion);
    void addPeriods(const pmProcessAssertion& assertion, const fw::Date& windowStart, double windowLength);

    fw::Label* processDisplayName_ = nullptr;
    fw::Label* processDuration_ = nullptr;
    fw::Label* processMessage_ = nullptr;
    fw::ImageWell* iconWell_ = nullptr;
    fw::Canvas* visualMap_ = nullptr;
};
