#pragma once
// What every framework control adds to its widget: registration with its window (so
// the window raises the control's Open, in creation order, before its own), the
// menu-enabling event, and window-relative placement with Lock edges. A control with
// LockRight keeps its distance to its parent's right edge when the parent is resized,
// and with LockLeft as well it stretches; the same goes for LockTop and LockBottom.
// Controls placed by a Qt layout keep the default locks (left and top) and are left to
// the layout.
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace fw {

class Window;

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Raised once, after the controls created before it and before its window's Open.
    // Unless a subclass takes it over, it calls OpenHandler, so a window can handle the
    // Open of a control it does not derive from.
    virtual void Open()
    {
        if (OpenHandler)
            OpenHandler();
    }
    std::function<void()> OpenHandler;
    // Raised after its window's Close.
    virtual void Close() {}
    // Raised by the menu enabling pass while its window is in front.
    virtual void EnableMenuItems() {}
    // Raised once, before Open: the control registers its menu handlers with window.
    virtual void AddMenuHandlers(Window& window) { (void)window; }

    // The native view.
    QWidget& widget() const { return self_; }
    // The framework window the control was created in, or none.
    Window* TrueWindow() const { return window_; }

    // Window coordinates, in points from the top left of the window's content, also for
    // a control inside a container.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setBounds(int left, int top, int width, int height);
    void setLeft(int left);
    void setTop(int top);
    void setWidth(int width);
    void setHeight(int height);

    bool LockLeft() const { return lockLeft_; }
    bool LockTop() const { return lockTop_; }
    bool LockRight() const { return lockRight_; }
    bool LockBottom() const { return lockBottom_; }
    void setLocks(bool left, bool top, bool right, bool bottom);

protected:
    // self is the control's own widget; its parent must already be set.
    explicit Control(QWidget& self);

private:
    friend class Window;
    class Follower;

    void setGeometry(const QRect& bounds);
    void parentResized();
    void parentChanged();

    QWidget& self_;
    Window* window_ = nullptr;
    bool opened_ = false;
    bool lockLeft_ = true;
    bool lockTop_ = true;
    bool lockRight_ = false;
    bool lockBottom_ = false;
    QSize parentSize_;
    std::unique_ptr<Follower> follower_;
};

}
