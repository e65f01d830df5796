/*
 * Implements KLPopover as a window whose content is shown inside a KLPopoverPanel. The panel is a
 * frameless top-level widget that draws a rounded body with an arrow pointing at an anchor
 * rectangle. The panel and the delegate are tied back to their KLPopover through the shared
 * forwardingMap, so the panel's events reach the window by lookup: closeEvent asks
 * forwardPopoverShouldClose, hideEvent after an accepted close calls forwardPopoverDidClose, and
 * key presses go to forwardKeyDown. Every show calls prepareToDisplay first, which moves the
 * window into the panel once. It then calls showRelativeTo, which places and shows the panel and
 * raises shown.
 */
#include "controls/dressing/KLPopover.h"

#include "controls/animation/KLAnimationContext.h"
#include "controls/animation/KLAnimationTiming.h"

#include "fw/Scheduler.h"
#include "fw/ui/Control.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

constexpr int kPopoverRadius = 8;
constexpr double kPopoverFadeSeconds = 0.15;

// The popover's delegate: stands for the window in the popover's callbacks.
class KLPopoverDelegate : public QObject {
public:
    KLPopoverDelegate() { setObjectName(QStringLiteral("KLPopoverDelegate")); }
};

QRect popoverScreenArea(const QRect& anchor)
{
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, falls back to an 8000×8000 area centred on the anchor, so placement
    // still has bounds.
    return screen ? screen->availableGeometry() : QRect(anchor.center() - QPoint(4000, 4000), QSize(8000, 8000));
}

}

KLPopover::KLPopover(QWidget* parent) : fw::Window(parent)
{
    setVisible(false);
    popover_ = new KLPopoverPanel;
    NSPopoverHandle_ = popover_;
    // Registering both the panel and the delegate lets ownerOf find this window from either one.
    forwardingMap().register_(popover_.data(), this);
    auto* delegate = new KLPopoverDelegate;
    NSPopoverDelegateHandle_ = delegate;
    forwardingMap().register_(delegate, this);
    popover_->setDelegate(delegate);
}

KLPopover::~KLPopover()
{
    delete NSPopoverDelegateHandle_;
    NSPopoverDelegateHandle_ = nullptr;
    forwardingMap().unregisterViaWeakRef(this);
    // The content lives in the popover: the popover goes once this window is gone.
    if (popover_)
        popover_->deleteLater();
}

NSObjectToHostMap& KLPopover::forwardingMap()
{
    // Created once and never deleted, so the map is not torn down with other statics while
    // popovers may still unregister.
    static auto* const map = new NSObjectToHostMap;
    return *map;
}

KLPopover::autoCloseValue KLPopover::autoClose() const
{
    // Without a panel (after handleDidClose) the answer is applicationDefined, and the setters do
    // nothing.
    return NSPopoverHandle_ ? autoCloseValue(NSPopoverHandle_->behavior()) : applicationDefined;
}

void KLPopover::setAutoClose(autoCloseValue value)
{
    if (NSPopoverHandle_)
        NSPopoverHandle_->setBehavior(value);
}

bool KLPopover::animates() const
{
    return NSPopoverHandle_ && NSPopoverHandle_->animates();
}

void KLPopover::setAnimates(bool value)
{
    if (NSPopoverHandle_)
        NSPopoverHandle_->setAnimates(value);
}

bool KLPopover::Event_KeyDown(const QString& key)
{
    return keyDown(key);
}

bool KLPopover::Event_CancelClose(bool appQuitting)
{
    // While the panel exists, a window close is refused unless the application quits. After
    // handleDidClose releases the panel, the request goes to cancelClose.
    if (NSPopoverHandle_ && !appQuitting)
        return true;
    return cancelClose(appQuitting);
}

void KLPopover::prepareToDisplay()
{
    // Runs once: the content moves into the panel on the first show only.
    if (maWindowContentViewInstance_)
        return;
    maWindowContentViewInstance_ = this;
    if (popover_)
        popover_->setContentView(this);
}

void KLPopover::showRelativeTo(const QRect& rect, QWidget* view, displaySideValue side)
{
    if (NSPopoverHandle_ && view)
        NSPopoverHandle_->showRelativeToRect(rect, view, int(side));
    // shown is raised even when no panel or view exists, though then nothing appears.
    shown();
}

void KLPopover::showForControl(fw::Control& control, displaySideValue side)
{
    showForView(&control.widget(), side);
}

void KLPopover::showForView(QWidget* view, displaySideValue side)
{
    prepareToDisplay();
    // The anchor's frame in its superview is the view's own bounds, seen from there.
    QWidget* superview = view ? view->parentWidget() : nullptr;
    if (!superview) {
        // A view without a parent is anchored on its own bounds.
        showRelativeTo(view ? view->rect() : QRect(), view, side);
        return;
    }
    // geometry is given in the parent's coordinates, which is why the parent serves as the anchor
    // view.
    showRelativeTo(view->geometry(), superview, side);
}

void KLPopover::showPopover(fw::Control& control, displaySideValue side, double x, double y, double width,
                            double height)
{
    // A width or height of zero or less takes the control's own. For example, all zeros anchor on
    // the whole control.
    if (width <= 0)
        width = control.Width();
    if (height <= 0)
        height = control.Height();
    prepareToDisplay();
    // Measured from the control's top left, as its own view (origin top left here) sees it.
    showRelativeTo(QRect(int(x), int(y), int(width), int(height)), &control.widget(), side);
}

void KLPopover::closePopover()
{
    if (NSPopoverHandle_)
        NSPopoverHandle_->closePopover();
}

KLPopover* KLPopover::ownerOf(const void* native)
{
    const auto ref = forwardingMap().lookup(native);
    // Null for a pointer never registered, or one whose window is gone.
    return ref ? qobject_cast<KLPopover*>(ref->data()) : nullptr;
}

void KLPopover::handleDelegateEvent(const void* delegate)
{
    (void)ownerOf(delegate);
}

bool KLPopover::forwardPopoverShouldClose(const void* delegate)
{
    KLPopover* owner = ownerOf(delegate);
    // An unknown delegate lets the close go ahead.
    return owner ? owner->handleShouldClose() : true;
}

void KLPopover::forwardKeyDown(const void* popover, const QString& characters)
{
    if (KLPopover* owner = ownerOf(popover))
        owner->handleKeyDown(characters);
}

void KLPopover::forwardPopoverDidClose(const void* delegate)
{
    if (KLPopover* owner = ownerOf(delegate))
        owner->handleDidClose();
}

void KLPopover::handleKeyDown(const QString& key)
{
    (void)keyDown(key);
}

bool KLPopover::handleShouldClose()
{
    // cancelClose returns true to keep the window open, so its answer is inverted.
    return !cancelClose(false);
}

void KLPopover::handleDidClose()
{
    if (!NSPopoverHandle_)
        return;
    // After these steps the panel has no delegate, so its later closes ask nobody and report
    // nothing.
    forwardingMap().unregister(NSPopoverDelegateHandle_);
    // The popover no longer refers to the delegate it is about to lose.
    NSPopoverHandle_->setDelegate(nullptr);
    delete NSPopoverDelegateHandle_;
    NSPopoverHandle_ = nullptr;
    NSPopoverDelegateHandle_ = nullptr;
    // Only when this flag is set is the window closed, after kCloseDelayMs.
    if (KIV::operatingSystemisAtLeastMojave)
        fw::CallLater(kCloseDelayMs, this, [this] { close(); });
}

KLPopoverPanel::KLPopoverPanel() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("KLPopover"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void KLPopoverPanel::setContentView(QWidget* view)
{
    content_ = view;
    if (!view)
        return;
    const QSize size = view->size();
    // Restores the size after reparenting, so placement uses the content's own size.
    view->setParent(this);
    view->resize(size);
}

void KLPopoverPanel::showRelativeToRect(const QRect& rect, QWidget* view, int edge)
{
    if (!view)
        return;
    if (delegate_)
        KLPopover::handleDelegateEvent(delegate_);
    const QSize contentSize = content_ ? content_->size() : QSize(0, 0);
    anchor_ = QRect(view->mapToGlobal(rect.topLeft()), rect.size());
    const KLPopoverPlacement::Result placed =
        KLPopoverPlacement::place(anchor_, contentSize, edge, popoverScreenArea(anchor_));
    edge_ = placed.edge;
    arrowTip_ = placed.arrowTip - placed.frame.topLeft();

    // applicationDefined gets a tool window, which a click outside does not close; other
    // behaviours use a Qt popup, which Qt closes on an outside click.
    const Qt::WindowFlags type = behavior_ == KLPopover::applicationDefined ? Qt::Tool : Qt::Popup;
    if ((windowFlags() & Qt::WindowType_Mask) != type) {
        const bool wasVisible = isVisible();
        // Changing the flags hides a visible widget, so it is shown again.
        setWindowFlags(type | Qt::FramelessWindowHint);
        if (wasVisible)
            show();
    }
    setGeometry(placed.frame);
    if (content_) {
        content_->setGeometry(contentRect());
        content_->show();
    }
    // Fades only on a first show, not when an open panel is moved.
    const bool fade = animates_ && !isVisible() && KIV::animationUse();
    if (fade)
        setWindowOpacity(0.0);
    show();
    update();
    if (fade) {
        const QPointer<KLPopoverPanel> self(this);
        KLAnimationContext::run(kPopoverFadeSeconds, KLAnimationTiming::functionNamed(QStringLiteral("default")),
                                {{this,
                                  [self](double progress) {
                                      if (self)
                                          self->setWindowOpacity(progress);
                                  }}},
                                {});
    }
}

void KLPopoverPanel::closePopover()
{
    if (!isVisible())
        return;
    // forced_ marks the close as the popover's own, so closeEvent skips the delegate; it is reset
    // after close returns.
    forced_ = true;
    close();
    forced_ = false;
}

QRect KLPopoverPanel::contentRect() const
{
    QRect area = rect();
    // Takes kArrowLength off the edge the arrow sits on: MinX loses its right strip, MaxX its
    // left, MaxY its bottom, and every other edge its top.
    switch (edge_) {
    case KLPopoverPlacement::MinX:
        area.setRight(area.right() - KLPopoverPlacement::kArrowLength);
        break;
    case KLPopoverPlacement::MaxX:
        area.setLeft(area.left() + KLPopoverPlacement::kArrowLength);
        break;
    case KLPopoverPlacement::MaxY:
        area.setBottom(area.bottom() - KLPopoverPlacement::kArrowLength);
        break;
    default:
        area.setTop(area.top() + KLPopoverPlacement::kArrowLength);
        break;
    }
    return area;
}

void KLPopoverPanel::closeEvent(QCloseEvent* event)
{
    // A close the popover did not start itself (a click outside it) asks the delegate.
    if (!forced_ && delegate_ && !KLPopover::forwardPopoverShouldClose(delegate_)) {
        event->ignore();
        return;
    }
    // Tells hideEvent that this hide comes from an accepted close, not a plain hide.
    closing_ = true;
    event->accept();
}

void KLPopoverPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A plain hide raises nothing.
    if (!closing_)
        return;
    closing_ = false;
    if (delegate_)
        KLPopover::forwardPopoverDidClose(delegate_);
}

void KLPopoverPanel::keyPressEvent(QKeyEvent* event)
{
    // The key goes to the window's keyDown and no further: no key closes the popover here.
    KLPopover::forwardKeyDown(this, event->text());
    event->accept();
}

void KLPopoverPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset puts the 1-point border on pixel centres.
    const QRectF body = QRectF(contentRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, kPopoverRadius, kPopoverRadius);
    const double a = KLPopoverPlacement::kArrowLength;
    const QPointF tip(arrowTip_);
    QPolygonF arrow;
    // A triangle with its point at the tip and its base on the body's side facing the anchor, a
    // either side of the tip. It is united with the body so that fill and border form one outline.
    switch (edge_) {
    case KLPopoverPlacement::MinX:
        arrow << QPointF(tip.x(), tip.y()) << QPointF(body.right(), tip.y() - a) << QPointF(body.right(), tip.y() + a);
        break;
    case KLPopoverPlacement::MaxX:
        arrow << QPointF(tip.x(), tip.y()) << QPointF(body.left(), tip.y() - a) << QPointF(body.left(), tip.y() + a);
        break;
    case KLPopoverPlacement::MaxY:
        arrow << QPointF(tip.x(), tip.y()) << QPointF(tip.x() - a, body.bottom()) << QPointF(tip.x() + a, body.bottom());
        break;
    default:
        arrow << QPointF(tip.x(), tip.y()) << QPointF(tip.x() - a, body.top()) << QPointF(tip.x() + a, body.top());
        break;
    }
    QPainterPath arrowPath;
    arrowPath.addPolygon(arrow);
    arrowPath.closeSubpath();
    path = path.united(arrowPath);
    painter.fillPath(path, palette().window());
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(path);
}
