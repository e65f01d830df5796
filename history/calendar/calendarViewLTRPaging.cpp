#include "history/calendar/calendarViewLTR.h"

#include "bridge/nsObject.h"
#include "controls/animation/KLControlAnimator.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "controls/integration/NSScrollView.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVDrawing.h"
#include "tracking/items/shChartNote.h"

#include <QPointer>
#include <cmath>
#include <optional>

namespace {

template <class T>
T& requirePagingControl(T* control, const char* what)
{
    if (!control)
        throw ns::NilObjectException(what);
    return *control;
}

// The scroll view follows its document's frame changes through an event filter on the
// document's widget; taking that filter away is how the grid stops posting them while
// it slides, so the page view keeps its size under the moving grid.
void setGridPostsFrameChangedNotifications(calendarViewLTR& view, bool posts)
{
    NSScrollView* scroll = view.NSScrollView1();
    fw::Canvas* grid = view.calendarGrid();
    if (!scroll || !grid || scroll->documentView() != grid)
        return;
    grid->removeEventFilter(scroll);
    if (posts)
        grid->installEventFilter(scroll);
}

}

void calendarViewLTR::pageSwitcher_Pressed(fw::SegmentedButton& sender, int segmentIndex)
{
    (void)sender;
    if ((segmentIndex == 0 && prevWeekSelected) || (segmentIndex == 1 && !prevWeekSelected))
        return;

    fw::Canvas& grid = requirePagingControl(calendarGrid(), "calendarViewLTR.pageSwitcher_Pressed: no calendarGrid");
    const int restingLeft = grid.Left();

    std::optional<KLControlAnimator> animator;
    if (KIV::animationUse()) {
        contentCacheCanvas& cache =
            requirePagingControl(contentCacheCanvas1(), "calendarViewLTR.pageSwitcher_Pressed: no contentCacheCanvas1");
        NSScrollView& scroll =
            requirePagingControl(NSScrollView1(), "calendarViewLTR.pageSwitcher_Pressed: no NSScrollView1");

        setGridPostsFrameChangedNotifications(*this, false);
        animator.emplace(QStringLiteral("calendarViewLTR.pageSwitcher.Pressed"));
        animator->completionHandler = [self = QPointer<calendarViewLTR>(this)] {
            if (self)
                self->pageAnimationCallback();
        };

        // The snapshot shows the half that is about to leave.
        ns::Ref<ns::Image> snapshot = KIV::copyViewAsCGImage(grid);
        cache.setCachedImage(snapshot.get());

        // The first slide moves the cache into the page view, beside the grid; the
        // Enabled flag marks that it lives there.
        if (!cache.isEnabled()) {
            QWidget& page = requirePagingControl(scroll.pageNSView(), "calendarViewLTR.pageSwitcher_Pressed: no page view");
            cache.setParent(&page);
            cache.setEnabled(true);
        }
        cache.setBounds(grid.Left(), grid.Top(), grid.Width(), grid.Height());
        cache.setVisible(true);
        cache.raise();

        if (segmentIndex == 1)
            grid.setLeft(grid.Left() + grid.Width());
        else
            grid.setLeft(grid.Left() - grid.Width());

        animator->register_(&cache, 0);
        animator->register_(&grid, 0);
    }

    prevWeekSelected = segmentIndex == 0;
    updateLayout();
    grid.update();

    if (!animator)
        return;
    contentCacheCanvas& cache = *contentCacheCanvas1();
    cache.updateLayout();
    if (segmentIndex == 0)
        cache.setLeft(restingLeft + grid.Width());
    else
        cache.setLeft(restingLeft - grid.Width());
    grid.setLeft(restingLeft);
    // Leaving the scope releases the animator, which slides both from where they were
    // registered to where they are now.
}

void calendarViewLTR::pageAnimationCallback()
{
    requirePagingControl(contentCacheCanvas1(), "calendarViewLTR.pageAnimationCallback: no contentCacheCanvas1")
        .setVisible(false);
    setGridPostsFrameChangedNotifications(*this, true);
}

void calendarViewLTR::displayNoteAddedAnimation(qint64 rowid)
{
    if (!KIV::animationUse())
        return;
    std::shared_ptr<shChartNote> note;
    for (const std::shared_ptr<shChartNote>& candidate : notes) {
        if (candidate && candidate->rowid == rowid) {
            note = candidate;
            break;
        }
    }
    if (!note)
        return;
    _wrapper_rippler& ripple = requirePagingControl(rippler(), "calendarViewLTR.displayNoteAddedAnimation: no rippler");
    ripple.icon = note->icon;
    ripple.iconSize = Foundation::NSSize(note->width, note->height);
    ripple.duration = 1;
    ripple.background = calendarGrid();
    ripple.distance = 0.15;
    ripple.timingMode = 2;
    ripple.center = Foundation::NSPoint(std::round(note->X + note->width / 2), std::round(note->Y + note->height / 2));
    ripple.runAnimation();
}
