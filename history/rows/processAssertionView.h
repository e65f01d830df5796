#pragma once
// A row of one process assertion (or one process's group of them): who held it, its
// message, how long, and, within a dark wake, a strip that marks when it was held.
#include "history/rows/infoPanelInfoListItem.h"
#include "tracking/assertions/pmAssertion.h"

#include <utility>
#include <vector>

namespace fw {
class Label;
}

class processAssertionView : public infoListItemWithBGColor {
    Q_OBJECT

public:
    explicit processAssertionView(QWidget* parent);

    void setAssertion(const pmProcessAssertionRef& assertion);
    // Also marks each hold as fractions of the period (start, length).
    void setAssertionWithDateAndDuration(const pmProcessAssertionRef& assertion, const fw::Date& start,
                                         double duration);

    fw::Label& nameLabel() const { return *name_; }
    fw::Label& messageLabel() const { return *message_; }
    fw::Label& timeLabel() const { return *time_; }
    const std::vector<std::pair<double, double>>& timeStrip() const { return strip_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fill(const pmProcessAssertionRef& assertion);

    fw::Label* name_ = nullptr;
    fw::Label* message_ = nullptr;
    fw::Label* time_ = nullptr;
    std::vector<std::pair<double, double>> strip_;
};
