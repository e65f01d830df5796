#pragma once
// The list box views of the process, changed once: every list box is not opaque (its
// parent shows through), and a registered list box hears through five callbacks of its
// own when its focus-ring mask is drawn, its appearance changes, it is hidden, its frame
// changes and it is shown again. A view carries its slot number, so a message finds its
// callbacks without a search. Main thread only.
#include <QString>
#include <functional>

class QPainter;

namespace fw {
class ListBox;
}

// The five callbacks of a list box, in this order; any of them may be empty.
struct HostListBoxCallbacks {
    // Draws the focus-ring mask into the context; true when it has drawn it (otherwise
    // the whole view is filled as well).
    std::function<bool(QPainter& context)> drawFocusRingMask;
    std::function<void()> viewDidChangeEffectiveAppearance;
    std::function<void()> viewDidHide;
    std::function<void()> frameChanged;
    std::function<void()> viewDidUnhide;
};

namespace HostListBoxHacker {

// Installs the handlers for every list box view; once per process.
void hack();

// Stores the callbacks in a free slot (the first one freed, else a new one) and attaches
// the slot number to the list box's view. A null list box raises ns::NilObjectException
// (the callbacks stay in their slot).
void registerListbox(fw::ListBox* listbox, HostListBoxCallbacks callbacks);
// Frees the list box's slot; nothing for a list box without one. A null list box raises
// ns::NilObjectException.
void unregisterListbox(fw::ListBox* listbox);

// The slot a list box's view carries, or -1.
int slotOf(const fw::ListBox& listbox);

// The handlers of the views' messages.
bool isOpaque(fw::ListBox* view);
void handleViewDidChangeEffectiveAppearance(fw::ListBox* view);
void handleDrawFocusRingMask(fw::ListBox* view, QPainter& context);
void handleViewDidHide(fw::ListBox* view);
void handleViewDidUnhide(fw::ListBox* view);
void handleViewFrameChanged(fw::ListBox* view);

}
