#pragma once
// The framework's page panel: a container with a fixed number of pages, one shown at a
// time. Each page is a container control of its own and always fills the panel.
#include "fw/ui/ContainerControl.h"

#include <functional>
#include <vector>

namespace fw {

class PagePanel : public ContainerControl {
    Q_OBJECT

public:
    PagePanel(QWidget* parent, int pageCount);

    int Value() const { return value_; }
    // An index outside the pages, or the one already shown, changes nothing.
    void setValue(int page);
    int PanelCount() const { return int(pages_.size()); }
    ContainerControl& page(int index) const { return *pages_.at(std::size_t(index)); }
    // Gives every page the panel's size. A hidden panel hears of its size only when it is
    // shown, so a form that places controls against a page's edges calls it first.
    void fitPages();

    // Runs after the shown page changed.
    std::function<void()> ChangeHandler;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<ContainerControl*> pages_;
    int value_ = 0;
};

}
