/*
 * Gives a framework control window-relative coordinates and edge-lock resizing on top of its own
 * widget. A nested Follower event filter sits on the control's widget to catch parent changes, and
 * on the current parent to catch its resizes. Each resize is compared with the remembered parent
 * size, and the difference moves or stretches the widget according to its locks. Positions pass
 * through parentOrigin, which maps the parent's top left into the window and subtracts the
 * window's content origin, so the getters and setBounds use the same coordinates. The constructor
 * calls adopt on the nearest enclosing Window, and the destructor calls forget on it.
 */
#include "fw/ui/Control.h"

#include "fw/ui/Window.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace fw {

// Watches the parent's size (locks) and the control's own parent changes.
class Control::Follower : public QObject {
public:
    explicit Follower(Control& control) : control_(control) {}

    // Moves the filter from the old parent to the new one. Because parent_ is a QPointer, it is
    // null if the old parent was deleted, and the removal is then skipped.
    void watch(QWidget* parent)
    {
        if (parent_)
            parent_->removeEventFilter(this);
        parent_ = parent;
        if (parent_)
            parent_->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parent_)
            control_.parentResized();
        else if (event->type() == QEvent::ParentChange && watched == &control_.self_)
            control_.parentChanged();
        // Returning false lets every event also reach its widget; the filter only observes.
        return false;
    }

private:
    Control& control_;
    QPointer<QWidget> parent_;
};

namespace {

// Where the control's parent lies in window coordinates.
QPoint parentOrigin(const QWidget& self, Window* window)
{
    QWidget* parent = self.parentWidget();
    if (!parent)
        return {};
    QWidget* top = window ? window : self.window();
    // The top widget is its own origin; any other parent is mapped into it. Example: a container
    // at (20, 30) in a window whose content origin is (0, 22) gives (20, 8).
    QPoint origin = parent == top ? QPoint() : parent->mapTo(top, QPoint());
    if (window)
        origin -= window->contentOrigin();
    return origin;
}

}

Control::Control(QWidget& self) : self_(self), follower_(std::make_unique<Follower>(*this))
{
    // Watching self_ is what delivers ParentChange; parentChanged then watches the current parent
    // and records its size as the baseline for the first resize delta.
    self_.installEventFilter(follower_.get());
    parentChanged();
    // Walks up the ancestors, and only the nearest Window adopts the control.
    for (QWidget* widget = self_.parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* window = qobject_cast<Window*>(widget)) {
            window_ = window;
            window->adopt(this);
            break;
        }
    }
}

Control::~Control()
{
    if (window_)
        window_->forget(this);
}

int Control::Left() const
{
    return self_.x() + parentOrigin(self_, window_).x();
}

int Control::Top() const
{
    return self_.y() + parentOrigin(self_, window_).y();
}

int Control::Width() const
{
    return self_.width();
}

int Control::Height() const
{
    return self_.height();
}

void Control::setBounds(int left, int top, int width, int height)
{
    // Example: left 50 with a parent origin of (20, 8) puts the widget at x 30 in its parent;
    // negative sizes become 0.
    const QPoint inParent = QPoint(left, top) - parentOrigin(self_, window_);
    setGeometry(QRect(inParent, QSize(std::max(0, width), std::max(0, height))));
}

void Control::setGeometry(const QRect& bounds)
{
    self_.setGeometry(bounds);
    // A hidden widget gets its resize event only when it is shown; its controls follow
    // now, as the framework's do.
    if (self_.isVisible())
        return;
    // Only children that are Controls follow. They read self_'s new size as their parent size, so
    // nesting carries down through hidden containers.
    for (QObject* child : self_.children()) {
        if (auto* control = dynamic_cast<Control*>(child))
            control->parentResized();
    }
}

void Control::setLeft(int left)
{
    // Each single-edge setter rereads the other three values in window coordinates and goes
    // through setBounds.
    setBounds(left, Top(), Width(), Height());
}

void Control::setTop(int top)
{
    setBounds(Left(), top, Width(), Height());
}

void Control::setWidth(int width)
{
    setBounds(Left(), Top(), width, Height());
}

void Control::setHeight(int height)
{
    setBounds(Left(), Top(), Width(), height);
}

void Control::setLocks(bool left, bool top, bool right, bool bottom)
{
    lockLeft_ = left;
    lockTop_ = top;
    lockRight_ = right;
    lockBottom_ = bottom;
}

void Control::parentChanged()
{
    QWidget* parent = self_.parentWidget();
    follower_->watch(parent);
    parentSize_ = parent ? parent->size() : QSize();
}

void Control::parentResized()
{
    // Example: the parent grows from 400×300 to 500×300, so dw is 100. With only the right edge
    // locked the widget moves right by 100; with left and right locked it widens by 100.
    const QSize now = self_.parentWidget()->size();
    const int dw = now.width() - parentSize_.width();
    const int dh = now.height() - parentSize_.height();
    parentSize_ = now;
    // The baseline is updated before this return, so a repeated same-size resize changes nothing.
    if (dw == 0 && dh == 0)
        return;
    QRect bounds = self_.geometry();
    if (lockRight_) {
        if (lockLeft_)
            bounds.setWidth(std::max(0, bounds.width() + dw));
        else
            bounds.moveLeft(bounds.left() + dw);
    }
    if (lockBottom_) {
        if (lockTop_)
            bounds.setHeight(std::max(0, bounds.height() + dh));
        else
            bounds.moveTop(bounds.top() + dh);
    }
    // Goes through setGeometry so that hidden nested controls follow as well.
    setGeometry(bounds);
}

}
