#pragma once
// A canvas that holds embedded containers and lays them out in rows that wrap (see
// KIVFlexLayout), then sets its own height to the content's, so that it can be the
// document of a scroll view. An animated relayout glides moved containers to their new
// places on KLAnimationContext; the canvas grows at once but shrinks only when that
// animation has ended. It draws nothing of its own. Main thread only.
#include "bridge/FoundationTypes.h"
#include "fw/ui/Canvas.h"

#include <QPointer>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace fw {
class ContainerControl;
}

class KIVFlexView : public fw::Canvas {
    Q_OBJECT

public:
    // The animation context's own duration, and the slow one while Shift is held.
    static constexpr double kAnimationDuration = 0.25;
    static constexpr double kShiftAnimationDuration = 3.0;

    explicit KIVFlexView(QWidget* parent);

    // Places every visible container of items, sets contentHeight and fits the height.
    void updateLayout(bool animate);
    // Embed the container at the top-left margin with its own size; no layout. A nil
    // container raises ns::NilObjectException, an index past the end std::out_of_range,
    // before anything changes.
    void appendView(fw::ContainerControl* view);
    void insertView(qint64 index, fw::ContainerControl* view);
    // The completion of an animated layout: shrinks the canvas to contentHeight.
    void animationComplete();
    // The index of view in items, -1 when it is not there.
    qint64 indexOfItem(const fw::ContainerControl* view) const;
    // Sets the alpha of every container of items but view, at once or animated.
    void fadeAllButThisItem(const fw::ContainerControl* view, double alpha);
    void fadeAllButThisItemWithAnimation(const fw::ContainerControl* view, double alpha);

    Foundation::NSEdgeInsets insets;
    Foundation::NSPoint itemGap;
    // The containers in layout order; owners may edit it. The class never closes, hides
    // or un-embeds a container; one that has been destroyed is passed over.
    std::vector<QPointer<fw::ContainerControl>> items;
    qint64 contentHeight = 0;

    // Raised by no operation of the class; owners may connect a handler.
    std::function<void(KIVFlexView& view)> heightAdjusted;
    // Raised by updateLayout, with its argument, before any container moves.
    std::function<void(KIVFlexView& view, bool animate)> preUpdateLayout;

    // Whether Shift is down now (the framework's asynchronous key state); tests replace it.
    static inline std::function<bool()> shiftKeyDown;

private:
    void embed(fw::ContainerControl& view);
    void fadeItems(const fw::ContainerControl* view, double alpha, bool animated);
};
