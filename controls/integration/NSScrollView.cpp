/*
 * Hosts one control's widget, the document, inside a QScrollArea that Open builds over the whole
 * canvas, with dummyView_ as the scroll area's content sized to the document. Scroll bar signals,
 * document resizes and the scroll area's style changes are turned into notification names and
 * routed through receivedMessage, which guards against reentry with mHandlingChange_ and mostly
 * ends in updateControlLcation, the one place scrollChanged is raised. Setters store their value
 * in members first so they work before Open, which then applies them to the new scroll area.
 */
#include "controls/integration/NSScrollView.h"

#include "fw/ui/Window.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace {

// receivedMessage compares these names as text, so overrides must use the same ones.
const QString kBoundsDidChange = QStringLiteral("NSViewBoundsDidChangeNotification");
const QString kFrameDidChange = QStringLiteral("NSViewFrameDidChangeNotification");
const QString kWillStartLiveScroll = QStringLiteral("NSScrollViewWillStartLiveScrollNotification");
const QString kDidEndLiveScroll = QStringLiteral("NSScrollViewDidEndLiveScrollNotification");
const QString kScrollerStyleDidChange = QStringLiteral("NSPreferredScrollerStyleDidChangeNotification");

// The scroll area, with its content insets reachable.
class KLScrollView2022 : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    using QScrollArea::setViewportMargins;
    using QScrollArea::viewportMargins;
};

// Without a scroller the bar is never shown; with one, Qt shows it only when the content
// overflows.
Qt::ScrollBarPolicy scrollerPolicy(bool has)
{
    return has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
}

}

NSScrollView::NSScrollView(QWidget* parent) : fw::Canvas(parent) {}

// The document widget may be destroyed before this canvas; the QPointer is null then, and no
// filter removal is attempted.
NSScrollView::~NSScrollView()
{
    if (mdocumentViewHandle_)
        mdocumentViewHandle_->removeEventFilter(this);
}

void NSScrollView::Open()
{
    // The canvas itself draws nothing: the scroll area covers it.
    setAutoFillBackground(false);

    // The geometry follows the canvas here and in resizeEvent. dummyView_ takes the canvas size
    // until a document gives it its own.
    auto* scroll = new KLScrollView2022(this);
    scrollView_ = scroll;
    scroll->setObjectName(QStringLiteral("KLScrollView2022"));
    scroll->setGeometry(0, 0, width(), height());
    if (!isEnabled())
        scroll->setEnabled(false);

    dummyView_ = new QWidget;
    dummyView_->setObjectName(QStringLiteral("KLScrollViewHostBridge"));
    dummyView_->resize(width(), height());

    // Values set before Open are applied now that scrollView_ exists. setDrawsBackground also
    // touches dummyView_, so dummyView_ must be made first.
    setDrawsBackground(mdrawsBackground_);
    setHasHorizontalScroller(mhasHorizontalScroller_);
    setHasVerticalScroller(mhasVerticalScroller_);
    scroll->setWidget(dummyView_);
    // With widgetResizable off, dummyView_ keeps the document's size rather than the viewport's,
    // which gives the bars their range.
    scroll->setWidgetResizable(false);
    applyBorder();

    // Every value change counts as a bounds change; a slider's press and release bracket a live
    // scroll.
    for (QScrollBar* bar : {scroll->verticalScrollBar(), scroll->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] { receivedMessage(kBoundsDidChange); });
        connect(bar, &QScrollBar::sliderPressed, this, [this] { receivedMessage(kWillStartLiveScroll); });
        connect(bar, &QScrollBar::sliderReleased, this, [this] { receivedMessage(kDidEndLiveScroll); });
    }
    scroll->installEventFilter(this);
    scroll->show();

    // The base Open runs last, after dummyView_ exists, since setDocumentView throws before then.
    fw::Canvas::Open();
}

bool NSScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // These events arrive because Open and setDocumentView install this filter; every event is
    // still passed on to the base filter.
    if (watched == mdocumentViewHandle_ && event->type() == QEvent::Resize)
        receivedMessage(kFrameDidChange);
    else if (watched == scrollView_ && event->type() == QEvent::StyleChange)
        receivedMessage(kScrollerStyleDidChange);
    return fw::Canvas::eventFilter(watched, event);
}

void NSScrollView::resizeEvent(QResizeEvent* event)
{
    fw::Canvas::resizeEvent(event);
    if (scrollView_)
        scrollView_->setGeometry(0, 0, width(), height());
}

// mHandlingChange_ drops notifications raised while one is being handled, such as value changes
// caused by scrollChanged handlers. A live scroll start leaves the flag set unless
// liveScrollingViaTrackpad is on, so value changes during a drag are ignored until the end
// notification, which always updates and clears the flag.
void NSScrollView::receivedMessage(const QString& name)
{
    if (name == kDidEndLiveScroll) {
        updateControlLcation();
        mHandlingChange_ = false;
        return;
    }
    if (mHandlingChange_)
        return;
    mHandlingChange_ = true;
    if (name == kWillStartLiveScroll) {
        mHandlingChange_ = !liveScrollingViaTrackpad;
        return;
    }
    if (name == kBoundsDidChange) {
        updateControlLcation();
    } else if (name == kFrameDidChange) {
        // dummyView_ takes the document's new size so the scroll range follows it.
        if (mdocumentViewHandle_)
            dummyView_->resize(mdocumentViewHandle_->size());
        updateControlLcation();
    } else if (name == kScrollerStyleDidChange) {
        if (scrollerStyleChanged)
            scrollerStyleChanged();
    }
    mHandlingChange_ = false;
}

// Throws std::logic_error when given a control before Open. The widget is reparented to
// dummyView_'s origin only when not already there, so setting the same control again installs no
// second filter. A null control clears the document, and updateControlLcation then reports
// dummyView_'s place.
void NSScrollView::setDocumentView(fw::Control* control)
{
    mdocumentView_ = control;
    QWidget* view = control ? &control->widget() : nullptr;
    if (view) {
        if (!dummyView_)
            throw std::logic_error("NSScrollView.documentView set before the host opened");
        if (view->parentWidget() != dummyView_) {
            view->setParent(dummyView_);
            view->move(0, 0);
            view->show();
            view->installEventFilter(this);
        }
        dummyView_->resize(view->size());
    }
    mdocumentViewHandle_ = view;
    updateControlLcation();
}

void NSScrollView::updateControlLcation()
{
    // The document's Left and Top are read from where its widget lies, so they already
    // follow the scrolling; what is left is to tell the owner.
    Foundation::NSRect r;
    // Without a document, the rectangle is dummyView_'s origin mapped into this canvas, offset by
    // the canvas's Left and Top, with zero size. Before Open it stays default-constructed.
    if (mdocumentView_ && mdocumentViewHandle_) {
        r = Foundation::NSMakeRect(mdocumentView_->Left(), mdocumentView_->Top(), mdocumentView_->Width(),
                                   mdocumentView_->Height());
    } else if (dummyView_) {
        const QPoint origin = dummyView_->mapTo(this, QPoint()) + QPoint(Left(), Top());
        r = Foundation::NSMakeRect(origin.x(), origin.y(), 0, 0);
    }
    if (scrollChanged)
        scrollChanged(*this, r);
}

void NSScrollView::scrollRectToVisible(double x, double y, double width, double height)
{
    scrollRectToVisibleNSRect(Foundation::NSMakeRect(x, y, width, height));
}

void NSScrollView::scrollRectToVisibleNSRect(const Foundation::NSRect& rect)
{
    // ensureVisible takes a centre and margins: the rectangle's top-left in dummyView_ coordinates
    // plus half its size is the centre, and the halves, rounded up, are the margins. Example:
    // origin (100, 40) and size 300x51, with the document at dummyView_'s origin, give centre
    // (250, 66) with margins 150 and 26.
    if (scrollView_ && mdocumentViewHandle_) {
        const QPoint topLeft = mdocumentViewHandle_->mapTo(dummyView_, QPoint(int(std::floor(rect.origin.x)),
                                                                               int(std::floor(rect.origin.y))));
        const int halfWidth = int(std::ceil(rect.size.width / 2));
        const int halfHeight = int(std::ceil(rect.size.height / 2));
        scrollView_->ensureVisible(topLeft.x() + halfWidth, topLeft.y() + halfHeight, halfWidth, halfHeight);
        mdocumentViewHandle_->update();
    }
    updateControlLcation();
}

bool NSScrollView::drawsBackground() const
{
    // Read from the viewport once the scroll area exists, from the stored value before.
    return scrollView_ ? scrollView_->viewport()->autoFillBackground() : mdrawsBackground_;
}

void NSScrollView::setDrawsBackground(bool draws)
{
    mdrawsBackground_ = draws;
    if (!scrollView_)
        return;
    // dummyView_ never fills its background, so the viewport's fill, or its absence, shows around
    // the document.
    scrollView_->setAutoFillBackground(draws);
    scrollView_->viewport()->setAutoFillBackground(draws);
    dummyView_->setAutoFillBackground(false);
}

bool NSScrollView::hasHorizontalScroller() const
{
    return scrollView_ ? scrollView_->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff : mhasHorizontalScroller_;
}

void NSScrollView::setHasHorizontalScroller(bool has)
{
    mhasHorizontalScroller_ = has;
    if (scrollView_)
        scrollView_->setHorizontalScrollBarPolicy(scrollerPolicy(has));
}

bool NSScrollView::hasVerticalScroller() const
{
    return scrollView_ ? scrollView_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff : mhasVerticalScroller_;
}

void NSScrollView::setHasVerticalScroller(bool has)
{
    mhasVerticalScroller_ = has;
    if (scrollView_)
        scrollView_->setVerticalScrollBarPolicy(scrollerPolicy(has));
}

void NSScrollView::setBorder(qint64 type)
{
    mborder_ = type;
    applyBorder();
}

void NSScrollView::applyBorder()
{
    if (!scrollView_)
        return;
    // Any value but the three named types, NSNoBorder included, gives no frame.
    switch (mborder_) {
    case NSLineBorder:
        scrollView_->setFrameStyle(QFrame::Box | QFrame::Plain);
        break;
    case NSBezelBorder:
        scrollView_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        break;
    case NSGrooveBorder:
        scrollView_->setFrameStyle(QFrame::Box | QFrame::Sunken);
        break;
    default:
        scrollView_->setFrameStyle(QFrame::NoFrame);
        break;
    }
}

Foundation::NSEdgeInsets NSScrollView::contentInsets() const
{
    if (!scrollView_)
        return mcontentInsets_;
    // scrollView_ is only ever assigned the KLScrollView2022 made in Open, whose re-exported
    // accessors reach QScrollArea's protected viewport margins.
    const QMargins m = static_cast<KLScrollView2022*>(scrollView_)->viewportMargins();
    return Foundation::NSEdgeInsets(m.top(), m.left(), m.bottom(), m.right());
}

void NSScrollView::setContentInsets(const Foundation::NSEdgeInsets& insets)
{
    mcontentInsets_ = insets;
    // Qt orders margins left, top, right, bottom, unlike NSEdgeInsets's top, left, bottom, right;
    // int() truncates fractions.
    if (scrollView_)
        static_cast<KLScrollView2022*>(scrollView_)
            ->setViewportMargins(int(insets.left), int(insets.top), int(insets.right), int(insets.bottom));
}

bool NSScrollView::overlaysContent()
{
    // A non-zero transient-scroll-bar hint from the application's style means the bars overlay the
    // content.
    return QApplication::style()->styleHint(QStyle::SH_ScrollBar_Transient) != 0;
}
