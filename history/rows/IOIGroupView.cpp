/*
 * Builds a clickable history row for one group of records and, when it is clicked, opens the
 * occurrence popover for that group. setDetails stores the group in IOIGroup, sets the name label
 * and writes the value label through fill. showOccurrences later reads IOIGroup, the name label's
 * text and the useEndDateTime and hideDuration flags to decide how the popover lists the records.
 */
#include "history/rows/IOIGroupView.h"

#include "fw/Text.h"
#include "fw/ui/Label.h"
#include "history/rows/IOIGroupViewer.h"
#include "history/rows/infoPanelWakeReasonView.h"
#include "history/window/sleepHistoryViewer.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartScreenEvent.h"

#include <stdexcept>

IOIGroupView::IOIGroupView(QWidget* parent) : infoListItemClickable(parent)
{
    resize(296, 24);
    setFocusPolicy(Qt::NoFocus);
    name_ = infoListRowLabel(this, "settingName", 10, Qt::AlignLeft);
    name_->QLabel::setText(QStringLiteral("coreaudiod"));
    name_->setLocks(true, true, true, true);
    value_ = infoListRowLabel(this, "settingStringValue", 182, Qt::AlignRight);
    value_->setLocks(false, true, true, true);
}

void IOIGroupView::fill(const groupCollection& group, qint64 total)
{
    value_->QLabel::setText(infoListValueText(group.size(), total));
    infoListFitLabels(*name_, *value_);
}

void IOIGroupView::setDetails(const groupCollection& group, qint64 total)
{
    // IOIGroup is assigned before the check, so an empty group or a null first record is still
    // stored when the call throws.
    IOIGroup = group;
    if (group.isEmpty() || !group.front())
        throw std::invalid_argument("IOIGroupView: a group needs a first record");
    name_->QLabel::setText(group.front()->Title);
    fill(group, total);
}

void IOIGroupView::setDetails(const QString& name, const groupCollection& group, bool reverse, qint64 total)
{
    IOIGroup = group;
    name_->QLabel::setText(name);
    fill(group, total);
    // The value label only counts records, so reversing changes nothing there. It changes only the
    // order in IOIGroup, which is the order the popover receives the records in.
    if (reverse) {
        groupCollection reversed;
        reversed.reserve(group.size());
        for (auto each = group.crbegin(); each != group.crend(); ++each)
            reversed.append(*each);
        IOIGroup = reversed;
    }
}

IOIGroupViewer* IOIGroupView::showOccurrences()
{
    // Only a sleepHistoryViewer window can resolve listed rows to calendar records, so any other
    // window gets no popover.
    auto* viewer = dynamic_cast<sleepHistoryViewer*>(window());
    if (!viewer)
        return nullptr;
    auto* popover = fw::Window::create<IOIGroupViewer>();
    popover->setAutoClose(KLPopover::semitransient);
    popover->setAnimates(true);
    const QString name = name_->QLabel::text();
    popover->listTitle().QLabel::setText(name);
    try {
        // The popover title is the row's name. A row named after the instant-wake identifier lists
        // wake reasons; otherwise useEndDateTime picks end dates over start dates.
        if (fw::eq(name, shChartScreenEvent::kIdentifierInstaWake()))
            popover->listGroupWithWakeReason(IOIGroup, viewer);
        else if (useEndDateTime)
            popover->listGroupUsingEndDate(IOIGroup, viewer);
        else
            popover->listGroup(IOIGroup, viewer);
    } catch (...) {
        // The popover never showed; nothing else would close it.
        delete popover;
        throw;
    }
    if (hideDuration)
        popover->hideDuration();
    popover->showForControl(*this, KLPopover::minYEdge);
    return popover;
}
