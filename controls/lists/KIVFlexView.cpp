/*
 * Manages KIVFlexView's containers, layout and fading. appendView and insertView reparent a
 * container into the canvas at the top-left margin without laying it out. updateLayout then feeds
 * the live containers' sizes to KIVFlexLayout, applies the places, and either snaps containers
 * into place or glides them from their previous frames through KLAnimationContext tracks. Frame
 * tracks are keyed on the container and alpha tracks on its opacity effect, so stopping one kind
 * leaves the other running. Destroyed containers stay in items as null pointers and are skipped
 * throughout.
 */
#include "controls/lists/KIVFlexView.h"

#include "controls/animation/KLAnimationContext.h"
#include "controls/animation/KLAnimationTiming.h"
#include "controls/animation/KLControlAnimator.h"
#include "controls/lists/KIVFlexLayout.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/nsObject.h"
#include "fw/ui/ContainerControl.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

bool flexViewShiftHeld()
{
    if (KIVFlexView::shiftKeyDown)
        return KIVFlexView::shiftKeyDown();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

QRect flexViewFrameBetween(const QRect& from, const QRect& to, double progress)
{
    // Linear blend rounded half away from zero: x going from 0 to 10 at progress 0.25 gives 2.5,
    // which rounds to 3.
    const auto mix = [progress](int a, int b) { return int(std::lround(a + (b - a) * progress)); };
    return QRect(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
                 mix(from.height(), to.height()));
}

// The object whose running alpha tracks belong to a view: its opacity effect, so that a
// relayout, which stops the view's own (frame) tracks, leaves a fade running.
QObject* flexViewAlphaTarget(QWidget& view)
{
    if (!view.graphicsEffect())
        view.setGraphicsEffect(new QGraphicsOpacityEffect(&view));
    // If the view already has another kind of effect, the view itself is the key instead, so its
    // alpha tracks share the key of its frame tracks.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect()))
        return effect;
    return &view;
}

}

KIVFlexView::KIVFlexView(QWidget* parent) : fw::Canvas(parent) {}

void KIVFlexView::embed(fw::ContainerControl& view)
{
    // Only an explicit hide is kept; setParent below hides the widget, so without show an ordinary
    // container would vanish.
    const bool hidden = view.testAttribute(Qt::WA_WState_ExplicitShowHide) && view.isHidden();
    const int viewWidth = view.Width();
    const int viewHeight = view.Height();
    view.setParent(this);
    view.setBounds(Left() + int(insets.left), Top() + int(insets.top), viewWidth, viewHeight);
    if (!hidden)
        view.show();
}

void KIVFlexView::appendView(fw::ContainerControl* view)
{
    if (!view)
        throw ns::NilObjectException("KIVFlexView.appendView: no container");
    embed(*view);
    items.emplace_back(view);
}

void KIVFlexView::insertView(qint64 index, fw::ContainerControl* view)
{
    if (!view)
        throw ns::NilObjectException("KIVFlexView.insertView: no container");
    if (index < 0 || index > qint64(items.size()))
        throw std::out_of_range("KIVFlexView.insertView: no place " + std::to_string(index));
    embed(*view);
    items.insert(items.begin() + index, QPointer<fw::ContainerControl>(view));
}

void KIVFlexView::updateLayout(bool animate)
{
    std::vector<QRect> recordedFrames(items.size());
    // A container still gliding from an earlier layout stops where it stands, so that
    // the old glide does not pull it off its new place.
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (!items[j])
            continue;
        // Stopping before recording means the recorded frame is where the earlier glide left the
        // container, not its final target.
        KLAnimationContext::stopAnimationsOf(items[j]);
        if (animate)
            recordedFrames[j] = items[j]->geometry();
    }
    if (animate)
        AppKit::NSAnimationContext_beginGrouping();

    if (preUpdateLayout)
        preUpdateLayout(*this, animate);

    std::vector<KIVFlexLayoutItem> sizes;
    sizes.reserve(items.size());
    for (const auto& item : items)
        sizes.push_back(item ? KIVFlexLayoutItem{item->Width(), item->Height(), !item->isHidden()}
                             : KIVFlexLayoutItem{0, 0, false});
    const KIVFlexLayoutResult layout = KIVFlexLayout(Left(), Top(), Width(), insets, itemGap, sizes);
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (items[j] && layout.places[j])
            items[j]->setBounds(layout.places[j]->x(), layout.places[j]->y(), items[j]->Width(), items[j]->Height());
    }
    contentHeight = layout.contentHeight;

    // Growing keeps every container's place within the canvas (top-down coordinates),
    // so the recorded frames stay where they were seen.
    if (!items.empty() && Height() < contentHeight)
        setHeight(int(contentHeight));

    if (!animate) {
        if (contentHeight < Height())
            setHeight(int(contentHeight));
        return;
    }

    std::vector<KLAnimationContext::Track> tracks;
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (!items[j])
            continue;
        QWidget& view = *items[j];
        const QRect from = recordedFrames[j];
        const QRect to = view.geometry();
        // Containers whose top-left did not change get no track; only position is animated.
        if (from.topLeft() == to.topLeft())
            continue;
        // Each moving container is put back at its recorded frame, so the glide starts from where
        // it was seen.
        view.setGeometry(from);
        QPointer<QWidget> weakView(&view);
        // The track holds the view weakly; a container destroyed mid-glide is simply not updated.
        tracks.push_back({&view, [weakView, from, to](double progress) {
                              if (weakView)
                                  weakView->setGeometry(flexViewFrameBetween(from, to, progress));
                          }});
    }
    std::function<void()> completion;
    // The completion is needed only when the canvas must shrink, and it checks a weak pointer
    // because the view may be gone by then.
    if (contentHeight < Height()) {
        completion = [self = QPointer<KIVFlexView>(this)] {
            if (self)
                self->animationComplete();
        };
    }
    const double duration = flexViewShiftHeld() ? kShiftAnimationDuration : kAnimationDuration;
    KLAnimationContext::run(duration, KLAnimationTiming::functionNamed(QStringLiteral("default")), std::move(tracks),
                            std::move(completion));
    AppKit::NSAnimationContext_endGrouping();
}

void KIVFlexView::animationComplete()
{
    // Checked again because a later layout may have changed contentHeight while the animation ran.
    if (contentHeight < Height())
        setHeight(int(contentHeight));
}

qint64 KIVFlexView::indexOfItem(const fw::ContainerControl* view) const
{
    for (std::size_t j = 0; j < items.size(); ++j) {
        // Null entries never match, so a null view gives -1.
        if (items[j] && items[j] == view)
            return qint64(j);
    }
    return -1;
}

void KIVFlexView::fadeAllButThisItem(const fw::ContainerControl* view, double alpha)
{
    fadeItems(view, alpha, false);
}

void KIVFlexView::fadeAllButThisItemWithAnimation(const fw::ContainerControl* view, double alpha)
{
    fadeItems(view, alpha, true);
}

void KIVFlexView::fadeItems(const fw::ContainerControl* view, double alpha, bool animated)
{
    std::vector<KLAnimationContext::Track> tracks;
    for (const auto& item : items) {
        if (!item || item == view)
            continue;
        QObject* target = flexViewAlphaTarget(*item);
        // Stopping the target's running tracks first keeps an earlier fade from overriding this
        // alpha.
        KLAnimationContext::stopAnimationsOf(target);
        if (!animated) {
            KLControlAnimator::setAlpha(*item, alpha);
            continue;
        }
        // The fade starts from the container's current alpha, which may be part-way through a
        // stopped fade.
        const double from = KLControlAnimator::alphaOf(*item);
        QPointer<QWidget> weakView(item.data());
        tracks.push_back({target, [weakView, from, alpha](double progress) {
                              if (weakView)
                                  KLControlAnimator::setAlpha(*weakView, from + (alpha - from) * progress);
                          }});
    }
    if (!tracks.empty())
        KLAnimationContext::run(kAnimationDuration, KLAnimationTiming::functionNamed(QStringLiteral("default")),
                                std::move(tracks), {});
}
