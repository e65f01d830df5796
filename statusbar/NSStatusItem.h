#pragma once
// The program's wrapper of one item in the desktop's status area. It creates the item,
// routes clicks on the item's button back as its `action` event, and exposes the item's
// autosave name, behaviour, visibility, title, image, menu and button.
//
// Clicks reach the wrapper through a native target object, KLStatusItemDelegate, that
// must not keep the wrapper alive: the target carries only a slot number, and a table of
// weak references shared by all wrappers turns it back into the wrapper (or into
// nothing, once the wrapper has gone). Dropping the wrapper takes the item off the bar.
// Main thread only.
#include "bridge/OSObject.h"
#include "bridge/nsAppKit.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace fw {
class MenuItem;
}
class QWidget;

class NSStatusItem : public QObject, public OSObject {
    Q_OBJECT

public:
    // The system's square item length.
    static constexpr double kSquareLength = -2;

    // Holds `item`, a native status item, retained.
    explicit NSStatusItem(ns::Object* item);
    ~NSStatusItem() override;

    // A new item of that length in the status area, ready to raise action; nullptr when
    // the desktop gives none (then nothing is left behind).
    static std::unique_ptr<NSStatusItem> statusItemWithLength(double length);
    // The native target's "action:": finds the wrapper through the receiver's slot number
    // and fires its action; a receiver without a slot, or with a freed one, does nothing.
    static void handleAction(ns::Object* receiver, const char* selector, ns::Object* sender);

    // Raises action when a handler is attached.
    virtual void fireAction();
    // Asks the item's status bar to take it off; nothing when it is in none.
    virtual void removeFromStatusBar();

    // The action event, with the wrapper as its argument.
    std::function<void(NSStatusItem&)> action;
    bool IsEventImplemented(const QString& name) const;

    QString autosaveName() const;
    void setAutosaveName(const QString& name);
    quint64 behavior() const;
    void setBehavior(quint64 value);
    bool visible() const;
    void setVisible(bool value);
    QString title() const;
    void setTitle(const QString& value);
    ns::Image* image() const;
    void setImage(ns::Image* value);
    // Not owned: the menu bar keeps its items for the run.
    fw::MenuItem* menu() const { return mMenu; }
    void setMenu(fw::MenuItem* value);
    // The item's button: a view that stands where the item was last clicked, for a
    // popover to point at.
    QWidget* NSButton() const;

    // The target of the item's button; owned (one reference) by the wrapper.
    ns::Object* actionDelegate() const { return actionDelegate_; }
    // The slot the wrapper's target carries; UINT32_MAX without one.
    static quint32 slotOf(const ns::Object* target);

private:
    ns::Object* actionDelegate_ = nullptr;
    fw::MenuItem* mMenu = nullptr;
};
