#pragma once
// A framework window: a top-level widget that raises the framework's window events as
// virtuals. A window is built in two steps: the constructor creates the controls in
// the form's order, then runOpenEvents raises AddMenuHandlers and the controls' Open
// events in that order before the window's own Open (create<W>() does both). A closed
// window is gone: closing deletes it, so windows live on the heap and are held through
// QPointer.
#include "fw/ui/Graphics.h"
#include "fw/ui/MenuHandlers.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

class QMenuBar;
class QToolBar;

namespace fw {

class Control;
class MainMenuBar;

class Window : public QWidget {
    Q_OBJECT

public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // Constructs a window and runs its Open events; it stays hidden until shown.
    template <class W, class... Args>
    static W* create(Args&&... args)
    {
        W* window = new W(std::forward<Args>(args)...);
        window->runOpenEvents();
        return window;
    }

    // The implicit instance of a window class: the open window of that class, or a new
    // one, created (and still hidden) when there is none.
    template <class W>
    static W* implicitInstance()
    {
        for (Window* window : openWindows()) {
            if (auto* match = dynamic_cast<W*>(window))
                return match;
        }
        return create<W>();
    }

    // Every window whose Open has run and that has not closed, in the order they were made.
    static QList<Window*> openWindows();

    // Raises AddMenuHandlers, then each control's AddMenuHandlers and Open in creation
    // order, then the window's Open. A later call opens only the controls created since.
    void runOpenEvents();
    bool isOpen() const { return opened_ && !closed_; }
    // Shows the window as a sheet of `parent`: window-modal, placed under the parent's
    // title bar and centred on it.
    void ShowWithin(QWidget& parent);

    // Events. CancelClose answers true to keep the window open; KeyDown answers true
    // when it used the key (see Keys.h for the key text).
    virtual void Open() {}
    virtual void Close() {}
    virtual bool CancelClose(bool appQuitting)
    {
        (void)appQuitting;
        return false;
    }
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void Resized() {}
    virtual void Moved() {}
    virtual void Paint(Graphics& g, const PaintAreas& areas)
    {
        (void)g;
        (void)areas;
    }
    virtual bool KeyDown(const QString& key)
    {
        (void)key;
        return false;
    }
    virtual void EnableMenuItems() {}
    virtual void AddMenuHandlers() {}

    // Menu handlers that serve the menu bar while this window is in front.
    void AddMenuHandler(const QString& itemName, MenuHandler handler);
    const MenuHandlers& menuHandlers() const { return handlers_; }

    // Shows bar's menus at the top of the window. Window coordinates (Paint, controls)
    // start below it, so attach the bar before placing controls.
    void setMenuBar(MainMenuBar* bar);
    MainMenuBar* MenuBar() const { return menuBar_; }
    // Shows the toolbar (made with this window as its parent) under the menu bar, above
    // the content; window coordinates start below it. nullptr removes it from the chrome.
    void setToolbar(QToolBar* toolbar);
    QToolBar* toolbar() const;
    // Where window coordinates start, in the widget's own coordinates.
    QPoint contentOrigin() const;
    // A second part of the title, shown after it in the title bar ("title — subtitle");
    // windowTitle() stays the title alone. Empty shows the title only.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;

    // The framework controls of the window in creation order.
    const std::vector<Control*>& controls() const { return controls_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class Control;
    void adopt(Control* control);
    void forget(Control* control);
    void placeMenuBar();
    void showTitleWithSubtitle();

    std::vector<Control*> controls_;
    MenuHandlers handlers_;
    MainMenuBar* menuBar_ = nullptr;
    QPointer<QMenuBar> menuBarWidget_;
    QPointer<QToolBar> toolbar_;
    bool handlersAdded_ = false;
    bool opened_ = false;
    bool closed_ = false;
};

}
