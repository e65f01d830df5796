/*
 * Draws a window's dressing itself instead of using native effects. A fill object, parented to the
 * window and found again by its object name, paints a background colour through an event filter. A
 * box under a toolbar paints the toolbar colour and follows the toolbar's size. A filter on the
 * whole application turns Qt's activate and deactivate events into the key and main notifications.
 * The window fill is made on the first non-null colour; the toolbar box only when asked for and a
 * visible QToolBar exists.
 */
#include "controls/dressing/KLWindowDressing.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/Foundation.h"
#include "bridge/Log.h"
#include "bridge/messaging/nsNotifications.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QToolBar>

namespace {

QBrush brushOf(const ns::Color& color)
{
    // A pattern colour tiles its image; any other colour fills with its RGB value.
    return color.isPattern() ? QBrush(color.patternImage()) : QBrush(color.rgb());
}

// Holds a window's background colour and draws it when the window paints, after Qt's own
// background and before the window's paint handler.
class KLWindowBackgroundFill : public QObject {
public:
    static constexpr char kName[] = "KLWindowBackgroundFill";

    // As a child of the window it is deleted with it; of finds it as a direct child by name.
    explicit KLWindowBackgroundFill(QWidget& window) : QObject(&window), window_(window)
    {
        setObjectName(QString::fromLatin1(kName));
        window.installEventFilter(this);
    }

    static KLWindowBackgroundFill* of(const QWidget& window)
    {
        return window.findChild<KLWindowBackgroundFill*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly);
    }

    ns::Ref<ns::Color> color;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Paint && color) {
            QPainter painter(&window_);
            painter.fillRect(window_.rect(), brushOf(*color));
        }
        // Returning false lets the paint go on. A null colour paints nothing, but the filter stays
        // installed.
        return false;
    }

private:
    QWidget& window_;
};

class KLWindowActivationPoster : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool activate = event->type() == QEvent::WindowActivate;
        if (!activate && event->type() != QEvent::WindowDeactivate)
            return false;
        const auto* window = qobject_cast<const QWidget*>(watched);
        if (!window || !window->isWindow())
            return false;
        const Qt::WindowType type = window->windowType();
        // Opening or closing a popup or a tooltip posts nothing for it.
        if (type == Qt::Popup || type == Qt::ToolTip)
            return false;
        auto& center = ns::NotificationObservers::of(Foundation::NSNotificationCenterDefaultCenter());
        using namespace KLWindowDressing;
        // Both notifications go out for each event, key before main, with the window as the
        // object.
        center.postNotificationName(QString::fromLatin1(activate ? kDidBecomeKey : kDidResignKey), window);
        center.postNotificationName(QString::fromLatin1(activate ? kDidBecomeMain : kDidResignMain), window);
        return false;
    }
};

}

KLToolbarBackgroundBox::KLToolbarBackgroundBox(QWidget* toolbar) : QWidget(toolbar)
{
    setObjectName(QStringLiteral("KLToolbarBackgroundBox"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (toolbar) {
        // It starts at the toolbar's size, and the filter keeps it there on each resize.
        setGeometry(toolbar->rect());
        toolbar->installEventFilter(this);
    }
    // Lowered beneath the toolbar's other children, so that their contents draw over the fill.
    lower();
}

void KLToolbarBackgroundBox::setFillColor(ns::Color* color)
{
    // A null colour clears the fill, and paintEvent then draws nothing.
    fill_ = ns::Ref<ns::Color>::retained(color);
    update();
}

bool KLToolbarBackgroundBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

void KLToolbarBackgroundBox::paintEvent(QPaintEvent*)
{
    if (!fill_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), brushOf(*fill_));
}

namespace KLWindowDressing {

void setWindowBackgroundColor(QWidget& window, ns::Color* color)
{
    KLWindowBackgroundFill* fill = KLWindowBackgroundFill::of(window);
    // A null colour with no fill creates nothing. With a fill, the object stays and its colour is
    // cleared.
    if (!fill && !color)
        return;
    if (!fill)
        fill = new KLWindowBackgroundFill(window);
    fill->color = ns::Ref<ns::Color>::retained(color);
    window.update();
}

ns::Color* windowBackgroundColor(const QWidget& window)
{
    const KLWindowBackgroundFill* fill = KLWindowBackgroundFill::of(window);
    return fill ? fill->color.get() : nullptr;
}

KLToolbarBackgroundBox* toolbarBackground(QPointer<KLToolbarBackgroundBox>& box, QWidget* window, bool create,
                                          const QString& logPrefix)
{
    // An existing box is returned even when create is false or the window is null.
    if (box)
        return box;
    if (!window || !window->isWindow() || !create)
        return nullptr;
    if (window->property(kTitlebarAppearsTransparentProperty).toBool())
        return nullptr;
    QToolBar* toolbar = nullptr;
    // The first visible QToolBar, in findChildren order, is used.
    for (QToolBar* candidate : window->findChildren<QToolBar*>()) {
        if (!candidate->isHidden()) {
            toolbar = candidate;
            break;
        }
    }
    if (!toolbar) {
        ns::log(logPrefix + QStringLiteral(" Unable to find the NSVisualEffectView used by the Toolbar on window \"")
                + window->windowTitle() + QStringLiteral("\"."));
        return nullptr;
    }
    box = new KLToolbarBackgroundBox(toolbar);
    box->show();
    return box;
}

void postWindowActivations()
{
    static KLWindowActivationPoster* poster = nullptr;
    // Without a QApplication nothing is installed and poster stays null, so a later call tries
    // again.
    if (poster || !qApp)
        return;
    poster = new KLWindowActivationPoster;
    poster->setParent(qApp);
    qApp->installEventFilter(poster);
}

bool isDark(const QWidget& window)
{
    return AppKit::NSAppearance_isDark(AppKit::NSAppearance_of(&window));
}

ns::Ref<ns::Color> grey(double level)
{
    // The grey is opaque, with all three channels at level: grey(0.96) gives 0.96, 0.96, 0.96.
    return ns::Color::withRGBA(level, level, level, 1.0);
}

}
