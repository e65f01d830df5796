/*
 * Creates every page as a child container at construction and shows only the first. A resize
 * refits all the pages, and setValue swaps which page is visible, then runs ChangeHandler.
 */
#include "fw/ui/PagePanel.h"

namespace fw {

PagePanel::PagePanel(QWidget* parent, int pageCount) : ContainerControl(parent)
{
    for (int index = 0; index < pageCount; ++index) {
        auto* page = new ContainerControl(this);
        // Pages are named PagePanel1.page0, PagePanel1.page1 and so on, by index.
        page->setObjectName(QStringLiteral("PagePanel1.page%1").arg(index));
        page->QWidget::setGeometry(rect());
        page->setVisible(index == 0);
        pages_.push_back(page);
    }
}

void PagePanel::resizeEvent(QResizeEvent* event)
{
    ContainerControl::resizeEvent(event);
    fitPages();
}

void PagePanel::fitPages()
{
    for (ContainerControl* page : pages_)
        page->QWidget::setGeometry(rect());
}

void PagePanel::setValue(int page)
{
    // value_ starts at 0, so setValue(0) on a new panel raises no change. A panel with no pages
    // rejects every index.
    if (page < 0 || page >= PanelCount() || page == value_)
        return;
    value_ = page;
    for (int index = 0; index < PanelCount(); ++index)
        pages_[std::size_t(index)]->setVisible(index == page);
    if (ChangeHandler)
        ChangeHandler();
}

}
