#pragma once
// A framework canvas: a control that draws itself through Paint and raises the
// framework's pointer events in its own coordinates, as whole points. A press is
// tracked only when MouseDown answers true: then MouseDrag follows every move until
// MouseUp. MouseMove reports moves while no button is down. A double click raises
// MouseDown and MouseUp for its second press too, then DoubleClick. Its view answers
// the native messages of CanvasView.h.
#include "fw/ui/Control.h"
#include "fw/ui/Graphics.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;

namespace fw {

class Canvas : public QWidget, public Control {
    Q_OBJECT

public:
    explicit Canvas(QWidget* parent);

    virtual void Paint(Graphics& g, const PaintAreas& areas)
    {
        (void)g;
        (void)areas;
    }
    virtual bool MouseDown(int x, int y)
    {
        (void)x;
        (void)y;
        return false;
    }
    virtual void MouseDrag(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void MouseUp(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void MouseMove(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void MouseEnter() {}
    virtual void MouseExit() {}
    // Deltas in wheel steps, positive downwards and to the right; true when handled
    // (otherwise the wheel goes on to the parent).
    virtual bool MouseWheel(int x, int y, int deltaX, int deltaY)
    {
        (void)x;
        (void)y;
        (void)deltaX;
        (void)deltaY;
        return false;
    }
    virtual void DoubleClick(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual bool KeyDown(const QString& key)
    {
        (void)key;
        return false;
    }
    // Fills base with the items of the contextual menu; true shows it. The chosen item
    // then goes to ContextualMenuAction.
    virtual bool ConstructContextualMenu(QMenu& base, int x, int y)
    {
        (void)base;
        (void)x;
        (void)y;
        return false;
    }
    virtual bool ContextualMenuAction(QAction& hitItem)
    {
        (void)hitItem;
        return false;
    }

    // Whether the focused canvas shows the focus ring; it does unless told otherwise.
    bool drawsFocusRing() const { return drawsFocusRing_; }
    void setDrawsFocusRing(bool draws) { drawsFocusRing_ = draws; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void press(QMouseEvent* event);

    Qt::MouseButton tracked_ = Qt::NoButton;
    bool buttonDown_ = false;
    bool doubleClicked_ = false;
    bool drawsFocusRing_ = true;
    QPoint wheelRemainder_;
};

}
