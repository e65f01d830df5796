#pragma once
// A window whose content is shown in a popover beside a control or a view instead of in a
// window frame. A subclass lays its controls out as usual, sets autoClose and animates,
// sizes itself, calls a show operation and later closePopover (or lets the popover close
// by its behaviour). The window itself never shows: at the first show its content moves
// into the popover and stays there. Shortly after its popover has closed the window
// closes itself, so an instance serves one showing.
//
// The popover is a frameless top-level widget: a Qt popup for the transient behaviours,
// which Qt closes on a click outside it, and a tool window for the application-defined
// one, which only closePopover closes. Escape is no special key here; a subclass that
// wants it closes the popover from keyDown.
#include "controls/dressing/KLPopoverPlacement.h"

#include "bridge/NSObjectToHostMap.h"
#include "fw/ui/Window.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>

namespace fw {
class Control;
}
class KLPopoverPanel;

class KLPopover : public fw::Window {
    Q_OBJECT

public:
    enum autoCloseValue : int64_t { applicationDefined = 0, transient = 1, semitransient = 2 };
    enum displaySideValue : int64_t { minXEdge = 0, minYEdge = 1, maxXEdge = 2, maxYEdge = 3 };

    explicit KLPopover(QWidget* parent = nullptr);
    ~KLPopover() override;

    // The popover's behaviour; applicationDefined without a popover. Setting it without a
    // popover does nothing.
    autoCloseValue autoClose() const;
    void setAutoClose(autoCloseValue value);
    // Whether the popover fades in; false without a popover.
    bool animates() const;
    void setAnimates(bool value);
    // Kept for callers: this desktop has no vibrancy to allow.
    bool forceVibrancy = false;

    // Window events handled here; they raise keyDown and cancelClose.
    bool KeyDown(const QString& key) override { return Event_KeyDown(key); }
    bool CancelClose(bool appQuitting) override { return Event_CancelClose(appQuitting); }

    virtual bool Event_KeyDown(const QString& key);
    virtual bool Event_CancelClose(bool appQuitting);
    // The rectangle x, y, width, height of the control (from its top left; a width or
    // height of 0 or less takes the control's).
    virtual void showPopover(fw::Control& control, displaySideValue side, double x, double y, double width,
                             double height);
    // Sends close to the popover, asking nobody.
    virtual void closePopover();
    // Beside a control (a control or a container control) or a view.
    virtual void showForControl(fw::Control& control, displaySideValue side);
    virtual void showForView(QWidget* view, displaySideValue side);

    // The native popover and its delegate; null once the popover has closed.
    KLPopoverPanel* NSPopoverHandle() const { return NSPopoverHandle_; }
    QObject* NSPopoverDelegateHandle() const { return NSPopoverDelegateHandle_; }
    // The content once it has moved into the popover.
    QWidget* maWindowContentViewInstance() const { return maWindowContentViewInstance_; }

    // Every popover and delegate leads to its window through this map.
    static NSObjectToHostMap& forwardingMap();

    // The native callbacks, found by the receiving popover or delegate.
    static void handleDelegateEvent(const void* delegate);
    static bool forwardPopoverShouldClose(const void* delegate);
    static void forwardKeyDown(const void* popover, const QString& characters);
    static void forwardPopoverDidClose(const void* delegate);

    // The delay between the popover's close and the window's.
    static constexpr int kCloseDelayMs = 16;

protected:
    // Events for subclasses. keyDown answers true when it used the key; cancelClose
    // answers true to keep the popover or window open; shown follows every show.
    virtual bool keyDown(const QString& key)
    {
        (void)key;
        return false;
    }
    virtual bool cancelClose(bool appQuitting)
    {
        (void)appQuitting;
        return false;
    }
    virtual void shown() {}

private:
    void handleKeyDown(const QString& key);
    bool handleShouldClose();
    void handleDidClose();
    void prepareToDisplay();
    void showRelativeTo(const QRect& rect, QWidget* view, displaySideValue side);
    static KLPopover* ownerOf(const void* native);

    QPointer<KLPopoverPanel> NSPopoverHandle_;
    QObject* NSPopoverDelegateHandle_ = nullptr;
    // Kept so that the popover can be freed with the window after its close.
    QPointer<KLPopoverPanel> popover_;
    QPointer<QWidget> maWindowContentViewInstance_;
};

// The native popover: shows a content view in a rounded panel with an arrow that points
// at the anchor, asks its delegate before a close it did not start itself and tells it
// when it has closed.
class KLPopoverPanel : public QWidget {
public:
    KLPopoverPanel();

    int64_t behavior() const { return behavior_; }
    void setBehavior(int64_t behavior) { behavior_ = behavior; }
    bool animates() const { return animates_; }
    void setAnimates(bool animates) { animates_ = animates; }
    // Not retained: the delegate outlives its use or is cleared first.
    void setDelegate(const void* delegate) { delegate_ = delegate; }
    const void* delegate() const { return delegate_; }
    void setContentView(QWidget* view);
    QWidget* contentView() const { return content_; }

    // rect is in view's coordinates; edge as KLPopoverPlacement numbers it.
    void showRelativeToRect(const QRect& rect, QWidget* view, int edge);
    // Closes without asking the delegate.
    void closePopover();

    // Where the last show anchored, in global coordinates, and the side it took.
    QRect anchor() const { return anchor_; }
    int edge() const { return edge_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect contentRect() const;

    int64_t behavior_ = 0;
    bool animates_ = false;
    const void* delegate_ = nullptr;
    QPointer<QWidget> content_;
    QRect anchor_;
    int edge_ = KLPopoverPlacement::MinY;
    QPoint arrowTip_;
    bool forced_ = false;
    bool closing_ = false;
};
