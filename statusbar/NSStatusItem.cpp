/*
 * Creates a desktop status item through the shared systemStatusBar, puts it in a native
 * statusItemObject and hands that to an NSStatusItem wrapper. The wrapper owns a
 * KLStatusItemDelegate that the native object keeps as its button's target. A shared
 * CallbackHostTable gives the delegate a slot that leads back to the wrapper without the delegate
 * holding it. A tray click runs statusItemObject::clicked, which moves the button view under the
 * pointer and calls NSStatusItem::handleAction, which looks the wrapper up and fires its action.
 * Each accessor reaches the native object by dynamic_cast and falls back to an empty value when
 * the handle is not one.
 */
#include "statusbar/NSStatusItem.h"

#include "statusbar/systemStatusBar.h"

#include "bridge/messaging/CallbackHostTable.h"
#include "fw/Scheduler.h"
#include "fw/ui/MainMenuBar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

const char kStatusItemIndexKey[] = "KLStatusItemDelegateClassWeakRefIndex";
constexpr int kStatusButtonSize = 22;

CallbackHostTable<NSStatusItem>& statusItemHosts()
{
    // Never destroyed, like the targets that may still use it at exit.
    static auto* const table = new CallbackHostTable<NSStatusItem>(kStatusItemIndexKey);
    return *table;
}

// Each call makes a fresh NSObject subclass under that name, so each caller keeps its result in a
// function-local static to get one class per name.
const ns::Class* statusItemNativeClass(const char* name)
{
    return new ns::Class(QString::fromLatin1(name), ns::Class::named(u"NSObject"));
}

// The target of an item's button; made once per wrapper and found again by its slot.
class KLStatusItemDelegate : public ns::Object {
public:
    KLStatusItemDelegate() : Object(nativeClass()) {}

    static const ns::Class* nativeClass()
    {
        static const ns::Class* const cls = statusItemNativeClass("KLStatusItemDelegate");
        return cls;
    }
};

// The native status item: the desktop's item, the view standing for its button, and
// the button's target and action.
class statusItemObject : public ns::Object {
public:
    statusItemObject(systemStatusBar& bar, std::unique_ptr<systemStatusItem> item)
        : Object(nativeClass()), bar_(&bar), item_(std::move(item)), button_(std::make_unique<QWidget>())
    {
        button_->setObjectName(QStringLiteral("NSStatusBarButton"));
        button_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        button_->resize(kStatusButtonSize, kStatusButtonSize);
        item_->clicked = [this] { clicked(); };
    }
    // Clears the callback before item_ is destroyed, so no click can reach this object while it is
    // being torn down.
    ~statusItemObject() override { item_->clicked = nullptr; }

    static const ns::Class* nativeClass()
    {
        static const ns::Class* const cls = statusItemNativeClass("NSStatusItem");
        return cls;
    }

    systemStatusItem& item() const { return *item_; }
    QWidget* button() const { return button_.get(); }
    systemStatusBar* statusBar() const { return bar_; }
    void forgetStatusBar() { bar_ = nullptr; }

    void setTarget(ns::Object* target) { target_ = ns::Ref<ns::Object>::retained(target); }
    void setAction(const char* selector) { action_ = selector; }

    QString autosaveName;
    quint64 behavior = 0;
    QString title;
    ns::Ref<ns::Image> image;

private:
    void clicked()
    {
        // The tray tells no place: the button stands where the pointer is, on its screen.
        QPoint at = QCursor::pos();
        if (const QScreen* screen = QGuiApplication::screenAt(at)) {
            const QRect area = screen->geometry();
            // Keeps the point at least half a button from each screen edge: on a screen spanning x
            // 0 to 1919, a pointer at x 5 becomes 11 and one at 1919 becomes 1908.
            at.setX(std::clamp(at.x(), area.left() + kStatusButtonSize / 2, area.right() - kStatusButtonSize / 2));
            at.setY(std::clamp(at.y(), area.top() + kStatusButtonSize / 2, area.bottom() - kStatusButtonSize / 2));
        }
        // Centres the button on that point: with half a button being 11, a point at x 11 puts its
        // left edge at 0.
        button_->move(at - QPoint(kStatusButtonSize / 2, kStatusButtonSize / 2));
        // The action may drop the last wrapper, and with it this object.
        const ns::Ref<ns::Object> keep = ns::Ref<ns::Object>::retained(this);
        // Target and action are set together in statusItemWithLength; without them a click only
        // moves the button.
        if (target_ && action_)
            NSStatusItem::handleAction(target_.get(), action_, this);
    }

    systemStatusBar* bar_;
    std::unique_ptr<systemStatusItem> item_;
    std::unique_ptr<QWidget> button_;
    ns::Ref<ns::Object> target_;
    const char* action_ = nullptr;
};

// Null when the handle is not a statusItemObject or is null, and each accessor below then reads an
// empty value or does nothing.
statusItemObject* statusItemNative(ns::Object* handle)
{
    return dynamic_cast<statusItemObject*>(handle);
}

}

NSStatusItem::NSStatusItem(ns::Object* item) : OSObject(item, true) {}

// Detaching first frees the delegate's slot, so a later click through the native object, which
// still holds the delegate as its target, finds no wrapper and does nothing; only then is the
// wrapper's own reference released.
NSStatusItem::~NSStatusItem()
{
    if (actionDelegate_) {
        statusItemHosts().detach(actionDelegate_);
        actionDelegate_->release();
        actionDelegate_ = nullptr;
    }
}

// Returns before building anything when the bar gives no item. The delegate becomes the target
// after the action is set and is attached last, so its slot exists only once the wrapper is fully
// wired.
std::unique_ptr<NSStatusItem> NSStatusItem::statusItemWithLength(double length)
{
    systemStatusBar& bar = systemStatusBar::shared();
    std::unique_ptr<systemStatusItem> item = bar.statusItemWithLength(length);
    if (!item)
        return nullptr;
    const auto native = ns::make<statusItemObject>(bar, std::move(item));
    auto wrapper = std::make_unique<NSStatusItem>(native.get());
    wrapper->actionDelegate_ = new KLStatusItemDelegate;
    native->setAction("action:");
    native->setTarget(wrapper->actionDelegate_);
    statusItemHosts().attach(wrapper.get(), wrapper->actionDelegate_);
    return wrapper;
}

quint32 NSStatusItem::slotOf(const ns::Object* target)
{
    return statusItemHosts().indexOf(target);
}

// Selector and sender are ignored: any receiver the table maps to a live wrapper fires that
// wrapper's action.
void NSStatusItem::handleAction(ns::Object* receiver, const char* selector, ns::Object* sender)
{
    (void)selector;
    (void)sender;
    if (NSStatusItem* wrapper = statusItemHosts().hostOf(receiver))
        wrapper->fireAction();
}

void NSStatusItem::fireAction()
{
    // Held for the call: the handler may detach itself. What it throws goes where the
    // framework's events send it, never through the tray's signal.
    const auto handler = action;
    fw::raiseEvent(handler, *this);
}

// True only for the name "action" and only while a handler is attached.
bool NSStatusItem::IsEventImplemented(const QString& name) const
{
    return name == QLatin1String("action") && bool(action);
}

// Forgetting the bar after removal makes a second call return at the guard instead of removing
// again.
void NSStatusItem::removeFromStatusBar()
{
    statusItemObject* native = statusItemNative(mHandle);
    if (!native || !native->statusBar())
        return;
    native->statusBar()->removeStatusItem(native->item());
    native->forgetStatusBar();
}

QString NSStatusItem::autosaveName() const
{
    const statusItemObject* native = statusItemNative(mHandle);
    return native ? native->autosaveName : QString();
}

void NSStatusItem::setAutosaveName(const QString& name)
{
    if (statusItemObject* native = statusItemNative(mHandle))
        native->autosaveName = name;
}

quint64 NSStatusItem::behavior() const
{
    const statusItemObject* native = statusItemNative(mHandle);
    return native ? native->behavior : 0;
}

void NSStatusItem::setBehavior(quint64 value)
{
    if (statusItemObject* native = statusItemNative(mHandle))
        native->behavior = value;
}

bool NSStatusItem::visible() const
{
    const statusItemObject* native = statusItemNative(mHandle);
    return native && native->item().isVisible();
}

void NSStatusItem::setVisible(bool value)
{
    if (statusItemObject* native = statusItemNative(mHandle))
        native->item().setVisible(value);
}

QString NSStatusItem::title() const
{
    const statusItemObject* native = statusItemNative(mHandle);
    return native ? native->title : QString();
}

void NSStatusItem::setTitle(const QString& value)
{
    if (statusItemObject* native = statusItemNative(mHandle)) {
        native->title = value;
        native->item().setTitle(value);
    }
}

ns::Image* NSStatusItem::image() const
{
    const statusItemObject* native = statusItemNative(mHandle);
    return native ? native->image.get() : nullptr;
}

// A null image clears the item's picture with an empty QImage, and the stored reference becomes
// empty too.
void NSStatusItem::setImage(ns::Image* value)
{
    statusItemObject* native = statusItemNative(mHandle);
    if (!native)
        return;
    native->image = ns::Ref<ns::Image>::retained(value);
    native->item().setImage(value ? value->image() : QImage());
}

// The menu is always recorded but handed to the item only when it has entries; a null or empty
// menu leaves whatever menu the item already shows.
void NSStatusItem::setMenu(fw::MenuItem* value)
{
    mMenu = value;
    statusItemObject* native = statusItemNative(mHandle);
    if (native && value && value->Count() > 0)
        native->item().setMenu(value->menu());
}

QWidget* NSStatusItem::NSButton() const
{
    const statusItemObject* native = statusItemNative(mHandle);
    return native ? native->button() : nullptr;
}
