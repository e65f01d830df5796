/*
 * Builds the kit's standard menus and menu-item behaviour on top of fw::MenuItem and Qt menus:
 * Open Recent, Close All, full screen, the Window menu, destructive items, pop-ups and item
 * images. Commands are registered with the application as handlers under each item's name.
 * Captions and enabled states are refreshed through the menu bar's enabling steps. Submenus that
 * change, such as recent documents and the window list, are rebuilt each time they are about to
 * show. Destructive items get one shared proxy style that recolours them as they are drawn.
 */
#include "kit/ui/KIVMenus.h"

#include "bridge/AppKitFunctions.h"
#include "fw/ui/Application.h"
#include "fw/ui/Control.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/Window.h"
#include "kit/KIVLocalizedText.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVWindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QFileIconProvider>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace KIV {

namespace {

constexpr char kClearMenuCaption[] = "Clear Menu";
constexpr char kEnterFullScreenCaption[] = "Enter Full Screen";
constexpr char kExitFullScreenCaption[] = "Exit Full Screen";
// This property marks the actions that rebuildWindowList added, so a rebuild deletes only those
// and leaves the menu's fixed items alone.
constexpr char kWindowListProperty[] = "KIV.windowListItem";
constexpr char kDestructiveProperty[] = "KIV.destructive";

// A depth-first search through every submenu, which returns the first item wrapping the action, or
// null when none does.
fw::MenuItem* itemOfAction(const fw::MenuItem& menu, const QAction* action)
{
    for (int index = 0; index < menu.Count(); ++index) {
        fw::MenuItem& child = menu.Item(index);
        if (child.action() == action)
            return &child;
        if (fw::MenuItem* found = itemOfAction(child, action))
            return found;
    }
    return nullptr;
}

void registerKitHandler(const QString& name, fw::MenuHandler handler)
{
    if (fw::Application* application = fw::Application::instance())
        application->AddMenuHandler(name, std::move(handler));
    else
        KIV::log(QStringLiteral("KIV.menus no application object to handle ") + name);
}

QIcon tinted(const QIcon& icon, const QColor& color)
{
    // CompositionMode_SourceIn keeps the icon's alpha and replaces its colour, so the shape stays
    // and only the colour changes.
    QPixmap pixmap = icon.pixmap(menuitemIconSize, menuitemIconSize);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    return QIcon(pixmap);
}

// Draws the destructive items of the menus it is given to in the destructive colour.
// A menu's style sees an item's option, not its action, so the action is found under
// the item's rectangle; everything else is the application style's. The colour is
// chosen as each item is drawn, so it follows the appearance the menu draws in.
class DestructiveMenuStyle : public QProxyStyle {
public:
    // The base style is a new instance of the application's style, made by name. The proxy takes
    // ownership of its base, so handing it the application's own style object would transfer
    // ownership of that style.
    DestructiveMenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const auto* menu = qobject_cast<const QMenu*>(widget);
        // The option carries no action, so the action is looked up at the centre of the item's
        // rectangle; only CE_MenuItem drawn in a QMenu is considered.
        const QAction* action = item && menu && element == CE_MenuItem ? menu->actionAt(item->rect.center()) : nullptr;
        // A disabled item looks like any other disabled item.
        if (!action || !action->property(kDestructiveProperty).toBool() || !item->state.testFlag(State_Enabled)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem destructive(*item);
        const QColor color = destructiveColor(widget);
        // Text, window-text and button-text roles are all set, in both the active and the inactive
        // group, so that the style picks up the colour whichever role it uses.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                destructive.palette.setColor(group, role, color);
        }
        if (!destructive.icon.isNull())
            destructive.icon = tinted(destructive.icon, color);
        QProxyStyle::drawControl(element, &destructive, painter, widget);
    }
};

void drawDestructiveItems(QMenu& menu)
{
    // One style is shared by every menu. Its parent is the application, so it lives as long as the
    // application, and the QPointer clears itself if the style is destroyed.
    static QPointer<DestructiveMenuStyle> style;
    if (!style) {
        style = new DestructiveMenuStyle;
        style->setParent(QCoreApplication::instance());
    }
    if (menu.style() != style)
        menu.setStyle(style);
}

void rebuildRecentMenu(QMenu& menu)
{
    // The menu is rebuilt from scratch on each call, and files that no longer exist are skipped.
    menu.clear();
    static QFileIconProvider icons;
    for (const QString& path : recentDocumentPaths()) {
        const QFileInfo file(path);
        if (!file.exists())
            continue;
        QAction* open = menu.addAction(icons.icon(file), file.fileName());
        QObject::connect(open, &QAction::triggered, &menu, [file] {
            if (fw::Application* application = fw::Application::instance())
                application->OpenDocument(file);
        });
    }
    // `empty` is taken before the separator is added, so Clear Menu is disabled exactly when no
    // existing file made it into the menu.
    const bool empty = menu.actions().isEmpty();
    menu.addSeparator();
    QAction* clear = menu.addAction(QString::fromLatin1(kClearMenuCaption));
    clear->setEnabled(!empty);
    QObject::connect(clear, &QAction::triggered, &menu, [] { clearRecentDocuments(); });
}

void rebuildWindowList(QMenu& menu)
{
    // Deleting an action removes it from the menu, so each earlier window entry goes and
    // everything else stays.
    for (QAction* action : menu.actions()) {
        if (action->property(kWindowListProperty).toBool())
            delete action;
    }
    const fw::Window* front = fw::MainMenuBar::frontWindow();
    for (fw::Window* window : fw::Window::openWindows()) {
        if (!window->isVisible())
            continue;
        QAction* item = menu.addAction(window->windowTitle());
        item->setProperty(kWindowListProperty, true);
        item->setCheckable(true);
        item->setChecked(window == front);
        // The QPointer makes choosing the entry of a window closed since the rebuild do nothing.
        QPointer<fw::Window> target(window);
        QObject::connect(item, &QAction::triggered, &menu, [target] {
            if (!target)
                return;
            target->showNormal();
            target->raise();
            target->activateWindow();
        });
    }
}

}

fw::MenuItem& lastItem(const fw::MenuItem& menu)
{
    // The menu must have at least one item, because Count() - 1 is -1 when it is empty.
    return menu.Item(menu.Count() - 1);
}

void NSImage(fw::MenuItem& item, const ns::Image* image)
{
    item.action()->setIcon(image ? QIcon(QPixmap::fromImage(image->image())) : QIcon());
}

QColor destructiveColor(const QWidget* view)
{
    const bool dark = AppKit::NSAppearance_isDark(AppKit::NSAppearance_of(view));
    // The dark appearance uses the dark destructive variant and the light one uses systemRedColor;
    // plain red is used when neither colour exists.
    const ns::Ref<ns::Color> red = dark ? AppKit::NSColor_destructiveLabelDarkVariant()
                                        : ns::Color::system(QStringLiteral("systemRedColor"));
    return red ? red->rgb() : QColor(Qt::red);
}

void markAsDestructive(fw::MenuItem& item) { markAsDestructive(*item.action()); }

void markAsDestructive(QAction& item)
{
    QAction* action = &item;
    action->setProperty(kDestructiveProperty, true);
    // Only menus that already show the action get the destructive style here, so a menu the action
    // is added to later is not restyled by this call.
    for (QObject* shownIn : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(shownIn))
            drawDestructiveItems(*menu);
    }
}

fw::MenuItem* popUpWithinView(fw::MenuItem& menu, double x, double y, const fw::Control& control, int index)
{
    QMenu* native = menu.menu();
    if (!native || menu.Count() == 0)
        return nullptr;
    // An index outside 0 to Count() - 1 leaves no row preselected.
    if (index >= 0 && index < menu.Count())
        native->setActiveAction(menu.Item(index).action());
    // x and y are in the control's own coordinates and are mapped to the screen.
    const QPoint at = control.widget().mapToGlobal(QPoint(int(x), int(y)));
    const QAction* chosen = fw::DialogHost::popUpMenu(*native, at);
    // The result is null when the user dismisses the menu, and otherwise the item wrapping the
    // chosen action, even when it sits in a submenu.
    return chosen ? itemOfAction(menu, chosen) : nullptr;
}

QString kMenuCaptionAppNameHelp(const QString& language)
{
    return localizedText("KIV.kMenuCaptionAppNameHelp", "<appName/> Help", language);
}

void makeOpenRecent(fw::MenuItem& item)
{
    // The submenu has no parent, so it is deleted later when the item's action is destroyed.
    auto* recent = new QMenu;
    QObject::connect(item.action(), &QObject::destroyed, recent, &QObject::deleteLater);
    item.action()->setMenu(recent);
    rebuildRecentMenu(*recent);
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent] { rebuildRecentMenu(*recent); });
    QPointer<QMenu> guarded(recent);
    // The QPointer lets the change callback outlive the submenu safely, because it rebuilds only
    // while the submenu still exists.
    onRecentDocumentsChanged([guarded] {
        if (guarded)
            rebuildRecentMenu(*guarded);
    });
    // The handler only answers true; the submenu's own actions open and clear documents.
    registerKitHandler(item.Name(), [] { return true; });
}

void makeCloseAll(fw::MenuItem& item)
{
    registerKitHandler(item.Name(), [] {
        // Closing one window may take others with it.
        QList<QPointer<fw::Window>> windows;
        for (fw::Window* window : fw::Window::openWindows())
            windows.append(window);
        for (const QPointer<fw::Window>& window : windows) {
            if (window && !window->close())
                break;
        }
        return true;
    });
    // The step captures the item by reference, so the item must outlive the menu bar's enabling
    // steps.
    item.bar().addEnablingStep([&item] { item.setEnabled(!fw::Window::openWindows().isEmpty()); });
}

void makeFullScreenMenuItem(fw::MenuItem& item)
{
    item.setShortcut(QStringLiteral("Cmd+Control+F"));
    item.setText(QString::fromLatin1(kEnterFullScreenCaption));
    // The same handler toggles between full screen and normal, and it answers false when there is
    // no front window.
    registerKitHandler(item.Name(), [] {
        fw::Window* front = fw::MainMenuBar::frontWindow();
        if (!front)
            return false;
        if (front->isFullScreen())
            front->showNormal();
        else
            front->showFullScreen();
        return true;
    });
    // On every enabling pass, the caption is switched to match the front window's state.
    item.bar().addEnablingStep([&item] {
        const fw::Window* front = fw::MainMenuBar::frontWindow();
        item.setText(QString::fromLatin1(front && front->isFullScreen() ? kExitFullScreenCaption
                                                                        : kEnterFullScreenCaption));
        item.setEnabled(front != nullptr);
    });
}

void makeWindowMenu(fw::MenuItem& menu)
{
    fw::MenuItem& minimize = menu.addItem(QStringLiteral("WindowMinimize"), QStringLiteral("Minimize"),
                                          QStringLiteral("Cmd+M"));
    fw::MenuItem& zoom = menu.addItem(QStringLiteral("WindowZoom"), QStringLiteral("Zoom"));
    // An item with the caption "-" is a separator.
    menu.addItem(QStringLiteral("WindowSeparatorBeforeBringAll"), QStringLiteral("-"));
    menu.addItem(QStringLiteral("WindowBringAllToFront"), QStringLiteral("Bring All to Front"));
    menu.addItem(QStringLiteral("WindowSeparatorBeforeWindows"), QStringLiteral("-"));
    registerKitHandler(minimize.Name(), [] {
        fw::Window* front = fw::MainMenuBar::frontWindow();
        if (front)
            front->showMinimized();
        return front != nullptr;
    });
    registerKitHandler(zoom.Name(), [] {
        fw::Window* front = fw::MainMenuBar::frontWindow();
        if (!front)
            return false;
        if (front->isMaximized())
            front->showNormal();
        else
            front->showMaximized();
        return true;
    });
    // This handler is registered under the literal name given to the Bring All to Front item just
    // above, because that item is not kept in a variable.
    registerKitHandler(QStringLiteral("WindowBringAllToFront"), [] {
        for (fw::Window* window : fw::Window::openWindows()) {
            if (window->isVisible())
                window->raise();
        }
        return true;
    });
    menu.bar().addEnablingStep([&minimize, &zoom] {
        const bool hasFront = fw::MainMenuBar::frontWindow() != nullptr;
        minimize.setEnabled(hasFront);
        zoom.setEnabled(hasFront);
    });
    QMenu* native = menu.menu();
    // The window entries go after the fixed items and are rebuilt each time the menu opens.
    QObject::connect(native, &QMenu::aboutToShow, native, [native] { rebuildWindowList(*native); });
}

}
