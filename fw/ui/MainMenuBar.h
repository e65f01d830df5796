#pragma once
// The shared menu bar. Its menus and items are found by name anywhere in the tree.
// Choosing an item (or typing its shortcut) calls the handler registered under the
// item's name on the front window, and when that one does not handle it, on the
// application. Before a menu opens and before a shortcut is matched, the enabling pass
// runs: every item starts disabled; an auto-enabled item is enabled when a handler of
// its name is registered on the front window or the application; then the
// EnableMenuItems events of the application, the front window and its controls enable
// further items.
#include "fw/ui/MenuHandlers.h"

#include <QKeySequence>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace fw {

class MainMenuBar;
class Window;

class MenuItem {
public:
    // The framework's item classes; the application, preferences and quit items are the
    // ones a Mac moves into the application menu.
    enum class Kind { Plain, Application, Prefs, Quit };

    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const QString& Name() const { return name_; }
    QString Text() const;
    void setText(const QString& text);
    // A shortcut as the framework writes it ("Cmd+I", "Cmd+Shift+Option+V"); Cmd is
    // the Control key here.
    const QString& Shortcut() const { return shortcut_; }
    void setShortcut(const QString& shortcut);
    bool AutoEnabled() const { return autoEnabled_; }
    void setAutoEnabled(bool on) { autoEnabled_ = on; }
    bool Enabled() const;
    void setEnabled(bool on);
    bool HasCheckMark() const;
    void setHasCheckMark(bool on);
    Kind kind() const { return kind_; }
    bool isMenu() const { return menu_ != nullptr; }
    bool isSeparator() const { return separator_; }

    // Adds an item to this menu; a text of "-" makes a separator. Only menus take items
    // (std::logic_error otherwise). Build the bar before windows carry it.
    MenuItem& addItem(const QString& name, const QString& text, const QString& shortcut = {},
                      Kind kind = Kind::Plain);
    MenuItem& addMenu(const QString& name, const QString& text);
    int Count() const { return int(items_.size()); }
    MenuItem& Item(int index) const { return *items_.at(std::size_t(index)); }
    // The item of that name in this item's tree (without regard to letter case).
    MenuItem* Child(const QString& name) const;

    QAction* action() const { return action_; }
    QMenu* menu() const { return menu_.get(); }
    MainMenuBar& bar() const { return bar_; }

    // Cmd → Ctrl, Option → Alt, Control → Meta.
    static QKeySequence keySequence(const QString& shortcut);

private:
    friend class MainMenuBar;
    MenuItem(MainMenuBar& bar, const QString& name, const QString& text, const QString& shortcut, Kind kind,
             bool isMenu);

    template <class Visit>
    void forEach(const Visit& visit);

    MainMenuBar& bar_;
    QString name_;
    QString shortcut_;
    Kind kind_;
    bool separator_ = false;
    bool autoEnabled_ = true;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QAction> ownAction_;
    QAction* action_ = nullptr;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

class MainMenuBar {
public:
    MainMenuBar();
    ~MainMenuBar();
    MainMenuBar(const MainMenuBar&) = delete;
    MainMenuBar& operator=(const MainMenuBar&) = delete;

    MenuItem& addMenu(const QString& name, const QString& text);
    int Count() const { return int(menus_.size()); }
    MenuItem& Item(int index) const { return *menus_.at(std::size_t(index)); }
    MenuItem* Child(const QString& name) const;

    // The enabling pass.
    void enableMenuItems();
    // Adds a step that runs at the end of every enabling pass, after the events: for
    // items whose state follows something other than a handler (the windows that are
    // open, the front window's state).
    void addEnablingStep(std::function<void()> step);
    // Calls the handler for the item name as a choice of the item does; answers whether
    // a handler handled it.
    bool dispatch(const QString& itemName);

    // A menu bar widget showing these menus, for a window to carry.
    QMenuBar* createMenuBar(QWidget* parent) const;

    // The active framework window, if any.
    static Window* frontWindow();

private:
    friend class MenuItem;
    class ShortcutWatcher;

    void watchItem(MenuItem& item);
    bool hasShortcut(const QKeySequence& keys) const;

    std::vector<std::unique_ptr<MenuItem>> menus_;
    std::vector<std::function<void()>> enablingSteps_;
    std::unique_ptr<ShortcutWatcher> watcher_;
};

}
