/*
 * Gives each registered list box its own set of callbacks and answers the list box view messages
 * for all list boxes. Callbacks live in slots of a table, reused first-freed-first through a
 * queue, and the slot number is kept on the list box as a dynamic property. hack installs one
 * ListBoxViewForwarding. Each message reads the property, bounds-checks the slot and calls a copy
 * of the matching callback, doing nothing when there is none.
 */
#include "controls/integration/HostListBoxHacker.h"

#include "bridge/nsObject.h"
#include "fw/ui/ListBox.h"

#include <QPainter>
#include <QVariant>
#include <deque>
#include <optional>
#include <vector>

namespace HostListBoxHacker {

namespace {

// The key under which a list box view carries its slot number.
constexpr char kCallbackObjectIndexKey[] = "hostListBoxHackerIndex";

// Slot i holds the callbacks of the list box registered in it; empty while free.
std::vector<std::optional<HostListBoxCallbacks>>& hostObjectMap()
{
    static std::vector<std::optional<HostListBoxCallbacks>> table;
    return table;
}

// Free slots, first freed first.
std::deque<int>& recycledObjectMapIndexes()
{
    static std::deque<int> free;
    return free;
}

const HostListBoxCallbacks* listBoxCallbacksOf(const fw::ListBox* view)
{
    const int slot = view ? slotOf(*view) : -1;
    // A slot past the table or already freed yields no callbacks, so messages to such a view do
    // nothing and its focus mask is simply filled.
    if (slot < 0 || slot >= int(hostObjectMap().size()) || !hostObjectMap()[std::size_t(slot)])
        return nullptr;
    return &*hostObjectMap()[std::size_t(slot)];
}

// A copy of one callback: a callback may register or unregister list boxes, which
// changes the slot table under it.
template <class F>
F listBoxCallback(const fw::ListBox* view, F HostListBoxCallbacks::*member)
{
    const HostListBoxCallbacks* callbacks = listBoxCallbacksOf(view);
    return callbacks ? callbacks->*member : F();
}

void fillListBoxBounds(fw::ListBox* view, QPainter& context)
{
    // The viewport's rectangle is filled, not the whole frame.
    context.fillRect(view->viewport()->rect(), Qt::black);
}

class ListBoxViewForwarding : public fw::ListBoxViewMessages {
public:
    bool isOpaque(fw::ListBox& view) override { return HostListBoxHacker::isOpaque(&view); }
    void viewDidChangeEffectiveAppearance(fw::ListBox& view) override { handleViewDidChangeEffectiveAppearance(&view); }
    void drawFocusRingMask(fw::ListBox& view, QPainter& mask) override { handleDrawFocusRingMask(&view, mask); }
    void viewDidHide(fw::ListBox& view) override { handleViewDidHide(&view); }
    void viewDidUnhide(fw::ListBox& view) override { handleViewDidUnhide(&view); }
    void frameChanged(fw::ListBox& view) override { handleViewFrameChanged(&view); }
};

}

void hack()
{
    static bool installed = false;
    // The flag makes later calls return, so the forwarding is installed once.
    if (installed)
        return;
    static ListBoxViewForwarding forwarding;
    fw::ListBoxViewMessages::install(&forwarding);
    installed = true;
}

void registerListbox(fw::ListBox* listbox, HostListBoxCallbacks callbacks)
{
    int slot;
    // Example: with slots 0 to 2 in use and none free, the table grows to 4 and this list box gets
    // slot 3; after slot 1 and then slot 0 are freed, the next two registrations get 1, then 0.
    if (recycledObjectMapIndexes().empty()) {
        hostObjectMap().push_back(std::move(callbacks));
        slot = int(hostObjectMap().size()) - 1;
    } else {
        slot = recycledObjectMapIndexes().front();
        recycledObjectMapIndexes().pop_front();
        hostObjectMap()[std::size_t(slot)] = std::move(callbacks);
    }
    if (!listbox)
        throw ns::NilObjectException("HostListBoxHacker.registerListbox: no list box");
    // Stored unsigned; slotOf turns it back to int and reads a missing property as -1.
    listbox->setProperty(kCallbackObjectIndexKey, QVariant::fromValue(uint(slot)));
}

void unregisterListbox(fw::ListBox* listbox)
{
    if (!listbox)
        throw ns::NilObjectException("HostListBoxHacker.unregisterListbox: no list box");
    const int slot = slotOf(*listbox);
    // A list box never registered, or already unregistered, carries no property, so a second call
    // neither frees its slot twice nor queues it twice.
    if (slot < 0)
        return;
    recycledObjectMapIndexes().push_back(slot);
    hostObjectMap()[std::size_t(slot)].reset();
    // Clearing the property keeps a reused slot from reaching this list box's messages.
    listbox->setProperty(kCallbackObjectIndexKey, QVariant());
}

int slotOf(const fw::ListBox& listbox)
{
    const QVariant slot = listbox.property(kCallbackObjectIndexKey);
    return slot.isValid() ? int(slot.toUInt()) : -1;
}

bool isOpaque(fw::ListBox* view)
{
    (void)view;
    return false;
}

void handleViewDidChangeEffectiveAppearance(fw::ListBox* view)
{
    if (const auto callback = listBoxCallback(view, &HostListBoxCallbacks::viewDidChangeEffectiveAppearance))
        callback();
}

void handleDrawFocusRingMask(fw::ListBox* view, QPainter& context)
{
    const auto callback = listBoxCallback(view, &HostListBoxCallbacks::drawFocusRingMask);
    // An empty callback, or one that answers false, leaves the mask to the fill of the whole
    // viewport.
    const bool drawn = callback && callback(context);
    if (!drawn)
        fillListBoxBounds(view, context);
}

void handleViewDidHide(fw::ListBox* view)
{
    if (const auto callback = listBoxCallback(view, &HostListBoxCallbacks::viewDidHide))
        callback();
}

void handleViewDidUnhide(fw::ListBox* view)
{
    if (const auto callback = listBoxCallback(view, &HostListBoxCallbacks::viewDidUnhide))
        callback();
}

void handleViewFrameChanged(fw::ListBox* view)
{
    if (const auto callback = listBoxCallback(view, &HostListBoxCallbacks::frameChanged))
        callback();
}

}
