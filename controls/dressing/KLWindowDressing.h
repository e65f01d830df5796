#pragma once
// What the window-dressing controls share: a window's own background colour, the box that
// colours a window's toolbar area, and the key and main window notifications.
//
// The desktop, not the program, draws a window's title bar here, and it has no wallpaper
// tint or vibrancy. What a program can colour is its window's background and its toolbar
// (an fw::Toolbar or any QToolBar in the window): the toolbar area is where the title bar's
// effect view lies on the Mac, so the box goes behind the toolbar's buttons.
#include "bridge/nsAppKit.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The box behind a toolbar's items (NSBox of the custom type, no border): a plain fill that
// follows the size of the toolbar it lies in. Without a fill colour it draws nothing.
class KLToolbarBackgroundBox : public QWidget {
public:
    explicit KLToolbarBackgroundBox(QWidget* toolbar);

    ns::Color* fillColor() const { return fill_.get(); }
    void setFillColor(ns::Color* color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ns::Ref<ns::Color> fill_;
};

namespace KLWindowDressing {

// The window's background colour (NSWindow setBackgroundColor:), drawn under everything
// the window paints; nil gives the window back the background of its appearance. The
// colour is retained while it is in force.
void setWindowBackgroundColor(QWidget& window, ns::Color* color);
ns::Color* windowBackgroundColor(const QWidget& window);

// The dynamic property a window sets to true when it draws no toolbar area of its own
// (titlebarAppearsTransparent): it gets no toolbar box.
inline constexpr char kTitlebarAppearsTransparentProperty[] = "titlebarAppearsTransparent";

// The toolbar box of the window, kept in `box`: the one already there, else, when create
// is true and the window shows a toolbar area, a new box behind that toolbar's items,
// visible and without a fill. A window without a toolbar writes
// "<logPrefix> Unable to find the NSVisualEffectView used by the Toolbar on window "<title>"."
// to the log and gets none; so does a window whose title bar is transparent, silently.
KLToolbarBackgroundBox* toolbarBackground(QPointer<KLToolbarBackgroundBox>& box, QWidget* window, bool create,
                                          const QString& logPrefix);

// The four window notifications, posted to the default native centre with the top-level
// widget as their object when a window gains or loses activation (on this desktop the
// active window is both the key and the main window): "NSWindowDidBecomeKeyNotification"
// then "NSWindowDidBecomeMainNotification", or "NSWindowDidResignKeyNotification" then
// "NSWindowDidResignMainNotification". Popups and tool tips take no activation and post
// nothing. Started once, by the first call.
void postWindowActivations();

inline constexpr char kDidBecomeMain[] = "NSWindowDidBecomeMainNotification";
inline constexpr char kDidResignMain[] = "NSWindowDidResignMainNotification";
inline constexpr char kDidBecomeKey[] = "NSWindowDidBecomeKeyNotification";
inline constexpr char kDidResignKey[] = "NSWindowDidResignKeyNotification";

// Whether the window draws in a dark appearance (its appearance's name holds "Dark").
bool isDark(const QWidget& window);

// NSColor colorWithCalibratedRed:green:blue:alpha: with one grey level and alpha 1.
ns::Ref<ns::Color> grey(double level);

}
