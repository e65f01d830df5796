#pragma once
// The window half's menu helpers and the managed menus. The application hands the kit
// its Open Recent, Close All and Enter Full Screen items and its Window menu once at
// start-up; the kit fills, enables and handles them from then on, through handlers
// registered with the application object under the items' names, so they work in
// whichever window shows the shared menu bar.
#include "bridge/nsAppKit.h"

#include <QColor>
#include <QString>

class QAction;
class QWidget;

namespace fw {
class Control;
class MenuItem;
}

namespace KIV {

// The last child of a menu (which must have one).
fw::MenuItem& lastItem(const fw::MenuItem& menu);
// Sets the item's image; nil removes it.
void NSImage(fw::MenuItem& item, const ns::Image* image);
// Shows the item in the destructive style: its text and its image in the system red,
// or its dark variant where the menu draws in a dark appearance. The item stays the
// same action (shortcut, enabling and handler unchanged); its menu draws it differently.
void markAsDestructive(fw::MenuItem& item);
// The same for an item of a menu built on the spot (a contextual menu), once it is in
// its menu.
void markAsDestructive(QAction& item);
// The destructive style's colour where the view draws.
QColor destructiveColor(const QWidget* view);
// Pops up the menu's children at (x, y) of the control (y down from its top), the child
// at index under the point (none when negative); the chosen child, searched through
// submenus, or nil when the menu was dismissed or has no children.
fw::MenuItem* popUpWithinView(fw::MenuItem& menu, double x, double y, const fw::Control& control, int index);

// "<appName/> Help", localizable under "KIV.kMenuCaptionAppNameHelp".
QString kMenuCaptionAppNameHelp(const QString& language = {});

// The item becomes a submenu of the recent documents that still exist (the file's
// name and icon; choosing one hands it to the application's OpenDocument), a separator
// and "Clear Menu"; it is rebuilt whenever the list changes.
void makeOpenRecent(fw::MenuItem& item);
// The item closes every open window in turn, stopping at one that refuses; enabled
// while a window is open.
void makeCloseAll(fw::MenuItem& item);
// The item switches the front window in and out of full screen, captioned for the
// front window's state ("Enter Full Screen", "Exit Full Screen"), on Cmd+Control+F.
void makeFullScreenMenuItem(fw::MenuItem& item);
// The menu gets "Minimize" (Cmd+M), "Zoom", "Bring All to Front" and, rebuilt before it
// shows, one item per open framework window (its title; the front one checked).
void makeWindowMenu(fw::MenuItem& menu);

}
