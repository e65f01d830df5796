#pragma once
// The framework's scroll bar, the one its list boxes scroll with. Its knob slot (the
// track behind the knob) is drawn through the installed ScrollerMessages, which may
// leave it out; without them the scroller draws as the style does. It also notices when
// the desktop's preferred scroller style (overlay or legacy) changes.
#include <QScrollBar>

class QPainter;

namespace fw {

class Scroller;

class ScrollerMessages {
public:
    virtual ~ScrollerMessages() = default;

    // Draws the knob slot of scroller in slot, or leaves it out. highlight: the slot is
    // pressed. drawOpaqueKnobSlotInRect is the scroller's own drawing.
    virtual void drawKnobSlotInRect(Scroller& scroller, QPainter& painter, const QRect& slot, bool highlight) = 0;
    // The preferred scroller style changed (Scroller::preferredScrollerStyle).
    virtual void preferredScrollerStyleDidChange() = 0;

    // Not owned; serve every scroller of the process. nullptr removes them.
    static void install(ScrollerMessages* messages);
    static ScrollerMessages* installed();
};

class Scroller : public QScrollBar {
    Q_OBJECT

public:
    enum Style { Legacy = 0, Overlay = 1 };

    explicit Scroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The framework's own knob slot.
    void drawOpaqueKnobSlotInRect(QPainter& painter, const QRect& slot, bool highlight);

    // Overlay when the application's style shows scroll bars only while they are used.
    static Style preferredScrollerStyle();
    // Tells the installed messages that the preferred style changed. The scrollers call it
    // when a style change alters the preferred style; a test or a settings watcher may too.
    static void preferredScrollerStyleChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}
