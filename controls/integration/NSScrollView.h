#pragma once
// A canvas that scrolls one control of its window, the document: the document's widget
// moves into a scroll area that fills the canvas, and after every scroll the canvas
// raises scrollChanged with the document's place in window coordinates, which is also
// what the document's Left and Top answer from then on. The host follows the scrolling
// through the same notifications the program knows from the system's scroll views:
// bounds changes, live scrolls (a scroll bar dragged), the document's frame changes and
// changes of the preferred scroller style (the application's style).
#include "bridge/FoundationTypes.h"
#include "fw/ui/Canvas.h"

#include <QPointer>
#include <QString>
#include <functional>

class QScrollArea;
class QWidget;

class NSScrollView : public fw::Canvas {
    Q_OBJECT

public:
    // Border types, as the system's scroll views know them.
    enum NSBorderType : qint64 { NSNoBorder = 0, NSLineBorder = 1, NSBezelBorder = 2, NSGrooveBorder = 3 };

    explicit NSScrollView(QWidget* parent);
    ~NSScrollView() override;

    // Builds the scroll area, then raises the class's Open event (OpenHandler), where
    // owners set the document.
    void Open() override;

    // Events.
    std::function<void(NSScrollView&, const Foundation::NSRect&)> scrollChanged;
    std::function<void()> scrollerStyleChanged;

    // The scroll area; null until the control has opened.
    QScrollArea* NSScrollViewHandle() const { return scrollView_; }
    // The widget that holds the document inside the scroll area.
    QWidget* pageNSView() const { return dummyView_; }

    bool drawsBackground() const;
    void setDrawsBackground(bool draws);
    bool hasHorizontalScroller() const;
    void setHasHorizontalScroller(bool has);
    bool hasVerticalScroller() const;
    void setHasVerticalScroller(bool has);
    qint64 border() const { return mborder_; }
    void setBorder(qint64 type);
    Foundation::NSEdgeInsets contentInsets() const;
    void setContentInsets(const Foundation::NSEdgeInsets& insets);
    // Kept for the owners' sake: the scroll area never adjusts its insets by itself.
    bool automaticallyAdjustsContentInsets() const { return mautomaticallyAdjustsContentInsets_; }
    void setAutomaticallyAdjustsContentInsets(bool adjusts) { mautomaticallyAdjustsContentInsets_ = adjusts; }
    // With it the document follows a dragged scroll bar at every step, without it once
    // the drag ends.
    bool liveScrollingViaTrackpad = false;
    // Whether scroll bars lie over the content (the style's transient scroll bars); the
    // same for every instance.
    static bool overlaysContent();

    // The document: a control of this window, or none. Must be set once the host has opened.
    fw::Control* documentView() const { return mdocumentView_; }
    void setDocumentView(fw::Control* control);

    // Raises scrollChanged with the document's place in window coordinates; owners call
    // it after they change the document's layout.
    void updateControlLcation();
    // Scrolls so that the rectangle of the document (its own coordinates) is visible.
    void scrollRectToVisible(double x, double y, double width, double height);
    void scrollRectToVisibleNSRect(const Foundation::NSRect& rect);

    // What the host does on each of the notifications it follows, by name.
    virtual void receivedMessage(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyBorder();

    QScrollArea* scrollView_ = nullptr;
    QWidget* dummyView_ = nullptr;
    fw::Control* mdocumentView_ = nullptr;
    QPointer<QWidget> mdocumentViewHandle_;
    bool mdrawsBackground_ = false;
    bool mhasHorizontalScroller_ = false;
    bool mhasVerticalScroller_ = false;
    bool mautomaticallyAdjustsContentInsets_ = false;
    Foundation::NSEdgeInsets mcontentInsets_;
    qint64 mborder_ = NSNoBorder;
    bool mHandlingChange_ = false;
};
