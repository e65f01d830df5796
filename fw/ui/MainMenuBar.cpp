/*
 * Builds the menu bar as a tree of MenuItems, each owning its QMenu or QAction, with MainMenuBar
 * owning the top menus. watchItem connects each menu's aboutToShow to the enabling pass and each
 * plain item's triggered to dispatch by name. dispatch tries the front window's handlers, then the
 * application's. An application-wide ShortcutWatcher runs the enabling pass before Qt matches a
 * key press, so shortcuts see up-to-date enabled states. createMenuBar puts the same QMenu objects
 * into each window's bar.
 */
#include "fw/ui/MainMenuBar.h"

#include "fw/ui/Application.h"
#include "fw/ui/Control.h"
#include "fw/ui/Window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>

namespace fw {

namespace {

bool sameName(const QString& a, const QString& b)
{
    // "File" and "file" name the same item.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}

// Runs the enabling pass before Qt matches a key press against the shortcuts: Qt asks
// every key press as a shortcut override first, and skips disabled actions.
class MainMenuBar::ShortcutWatcher : public QObject {
public:
    explicit ShortcutWatcher(MainMenuBar& bar) : bar_(bar) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Dropping the keypad flag lets keypad keys match the same shortcut as the main keys.
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            const auto code = Qt::Key(key->key());
            // A shifted character ("Cmd++" typed as Ctrl+Shift+=) arrives with Shift held.
            if (bar_.hasShortcut(QKeySequence(QKeyCombination(modifiers, code)))
                || bar_.hasShortcut(QKeySequence(QKeyCombination(modifiers & ~Qt::ShiftModifier, code))))
                bar_.enableMenuItems();
        }
        // The event is never consumed; Qt goes on to its own shortcut matching.
        return QObject::eventFilter(watched, event);
    }

private:
    MainMenuBar& bar_;
};

MenuItem::MenuItem(MainMenuBar& bar, const QString& name, const QString& text, const QString& shortcut, Kind kind,
                   bool isMenu)
    : bar_(bar), name_(name), kind_(kind)
{
    if (isMenu) {
        // The menu's own action stands for the item; the QMenu owns it, so ownAction_ stays empty.
        menu_ = std::make_unique<QMenu>(text);
        action_ = menu_->menuAction();
    } else {
        separator_ = text == QLatin1String("-");
        // A separator keeps its caption out of the action: styles draw an action's text
        // beside its separator line.
        ownAction_ = std::make_unique<QAction>(separator_ ? QString() : text);
        action_ = ownAction_.get();
        action_->setSeparator(separator_);
        // NoRole stops Qt from moving the item to another menu because of its text.
        action_->setMenuRole(QAction::NoRole);
    }
    if (!shortcut.isEmpty())
        setShortcut(shortcut);
}

MenuItem::~MenuItem() = default;

QString MenuItem::Text() const
{
    // A separator's action text was left empty, so "-" is reported from the flag.
    return separator_ ? QStringLiteral("-") : action_->text();
}

void MenuItem::setText(const QString& text)
{
    action_->setText(text);
}

void MenuItem::setShortcut(const QString& shortcut)
{
    shortcut_ = shortcut;
    action_->setShortcut(keySequence(shortcut));
}

bool MenuItem::Enabled() const
{
    return action_->isEnabled();
}

void MenuItem::setEnabled(bool on)
{
    action_->setEnabled(on);
}

bool MenuItem::HasCheckMark() const
{
    return action_->isChecked();
}

void MenuItem::setHasCheckMark(bool on)
{
    // setChecked has no effect on an action that is not checkable, so it is made checkable first.
    action_->setCheckable(true);
    action_->setChecked(on);
}

MenuItem& MenuItem::addItem(const QString& name, const QString& text, const QString& shortcut, Kind kind)
{
    if (!menu_)
        throw std::logic_error("MenuItem::addItem: " + name_.toStdString() + " is not a menu");
    // The constructor is private, so std::make_unique cannot reach it; the item owns its action
    // and the menu only shows it.
    items_.push_back(std::unique_ptr<MenuItem>(new MenuItem(bar_, name, text, shortcut, kind, false)));
    MenuItem& item = *items_.back();
    menu_->addAction(item.action_);
    // Without this the item would be neither dispatched nor trigger the enabling pass.
    bar_.watchItem(item);
    return item;
}

MenuItem& MenuItem::addMenu(const QString& name, const QString& text)
{
    if (!menu_)
        throw std::logic_error("MenuItem::addMenu: " + name_.toStdString() + " is not a menu");
    items_.push_back(std::unique_ptr<MenuItem>(new MenuItem(bar_, name, text, {}, Kind::Plain, true)));
    MenuItem& item = *items_.back();
    menu_->addMenu(item.menu());
    bar_.watchItem(item);
    return item;
}

// Depth first: an item's own subtree is searched before its next sibling, and the first match
// wins.
MenuItem* MenuItem::Child(const QString& name) const
{
    for (const auto& item : items_) {
        if (sameName(item->name_, name))
            return item.get();
        if (MenuItem* found = item->Child(name))
            return found;
    }
    return nullptr;
}

template <class Visit>
void MenuItem::forEach(const Visit& visit)
{
    // Preorder: the item itself, then each child's whole subtree in order.
    visit(*this);
    for (const auto& item : items_)
        item->forEach(visit);
}

QKeySequence MenuItem::keySequence(const QString& shortcut)
{
    struct Modifier {
        const char* name;
        const char* qtName;
    };
    static const Modifier kModifiers[] = {
        {"cmd", "Ctrl"},   {"command", "Ctrl"}, {"option", "Alt"},  {"opt", "Alt"},
        {"alt", "Alt"},    {"shift", "Shift"},  {"control", "Meta"}, {"ctrl", "Meta"},
    };
    QStringList parts;
    QString rest = shortcut.trimmed();
    for (;;) {
        // A plus at the very start is the key itself ("Cmd++").
        const qsizetype plus = rest.indexOf(QLatin1Char('+'));
        // No plus (-1) or a leading plus (0) ends the modifiers. "Cmd++" yields "Ctrl" and then
        // the rest "+", giving "Ctrl++"; "Cmd+Shift+=" gives "Ctrl+Shift+=".
        if (plus <= 0)
            break;
        const QString word = rest.left(plus).trimmed().toLower();
        const Modifier* match = nullptr;
        for (const Modifier& modifier : kModifiers) {
            if (word == QLatin1String(modifier.name))
                match = &modifier;
        }
        // An unknown word ends the scan, and the remainder, plus signs included, is passed on as
        // the key.
        if (!match)
            break;
        parts << QLatin1String(match->qtName);
        rest = rest.mid(plus + 1);
    }
    parts << rest;
    // PortableText reads the English key names whatever the locale.
    return QKeySequence::fromString(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
}

MainMenuBar::MainMenuBar() : watcher_(std::make_unique<ShortcutWatcher>(*this))
{
    // The filter is only installed if an application object exists when the bar is built.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(watcher_.get());
}

MainMenuBar::~MainMenuBar() = default;

MenuItem& MainMenuBar::addMenu(const QString& name, const QString& text)
{
    menus_.push_back(std::unique_ptr<MenuItem>(new MenuItem(*this, name, text, {}, MenuItem::Kind::Plain, true)));
    MenuItem& menu = *menus_.back();
    watchItem(menu);
    return menu;
}

void MainMenuBar::watchItem(MenuItem& item)
{
    if (QMenu* menu = item.menu()) {
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { enableMenuItems(); });
        return;
    }
    if (item.isSeparator())
        return;
    // The name is captured by value, so handlers are looked up when the item is chosen, not when
    // it is built.
    const QString name = item.Name();
    QObject::connect(item.action(), &QAction::triggered, item.action(), [this, name] { dispatch(name); });
}

MenuItem* MainMenuBar::Child(const QString& name) const
{
    for (const auto& menu : menus_) {
        if (sameName(menu->Name(), name))
            return menu.get();
        if (MenuItem* found = menu->Child(name))
            return found;
    }
    return nullptr;
}

bool MainMenuBar::hasShortcut(const QKeySequence& keys) const
{
    // forEach has no early exit, so the whole tree is walked even after a match.
    bool found = false;
    for (const auto& menu : menus_) {
        menu->forEach([&](MenuItem& item) {
            // An empty shortcut never matches.
            if (!item.isMenu() && !item.action()->shortcut().isEmpty() && item.action()->shortcut() == keys)
                found = true;
        });
    }
    return found;
}

void MainMenuBar::enableMenuItems()
{
    // Null when no framework window is active; then only the application's handlers count.
    Window* front = frontWindow();
    Application* application = Application::instance();
    const auto registered = [&](const QString& name) {
        return (front && front->menuHandlers().has(name)) || (application && application->menuHandlers().has(name));
    };
    for (const auto& menu : menus_) {
        menu->forEach([&](MenuItem& item) {
            // Menus and separators are left alone; every other item is reset, disabled unless it
            // is auto-enabled and a handler of its name is registered.
            if (!item.isMenu() && !item.isSeparator())
                item.setEnabled(item.AutoEnabled() && registered(item.Name()));
        });
    }
    if (application)
        application->EnableMenuItems();
    if (front) {
        front->EnableMenuItems();
        const std::vector<Control*> controls = front->controls();
        for (Control* control : controls)
            control->EnableMenuItems();
    }
    // The steps run last, so their settings override those made by the events.
    for (const auto& step : enablingSteps_)
        step();
}

void MainMenuBar::addEnablingStep(std::function<void()> step)
{
    enablingSteps_.push_back(std::move(step));
}

bool MainMenuBar::dispatch(const QString& itemName)
{
    // Falls through to the application when the front window has no handler or its handler returns
    // false.
    if (Window* front = frontWindow(); front && front->menuHandlers().call(itemName))
        return true;
    Application* application = Application::instance();
    return application && application->menuHandlers().call(itemName);
}

QMenuBar* MainMenuBar::createMenuBar(QWidget* parent) const
{
    auto* bar = new QMenuBar(parent);
    // Not native, so each window shows its own bar widget holding the shared QMenus, which stay
    // owned by their MenuItems.
    bar->setNativeMenuBar(false);
    for (const auto& menu : menus_)
        bar->addMenu(menu->menu());
    return bar;
}

Window* MainMenuBar::frontWindow()
{
    // Null when there is no active window or it is not a framework Window.
    return qobject_cast<Window*>(QApplication::activeWindow());
}

}
