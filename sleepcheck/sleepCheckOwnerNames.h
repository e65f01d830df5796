#pragma once
// The sleep check's table of assertion owners: for the system processes that commonly
// keep a Mac awake, a name a user understands, a shorter or clearer message and where the
// row's icon comes from. A pure function of the process name and the message, shared by
// the sleep check's list and the status popover (through
// sleepCheckWindow13::cleanedUpNameMessage). It differs from the history's owner table,
// whose rows serve stored assertions.
#include "tracking/assertions/pmAssertionManagement.h"

#include <QString>

namespace sleepCheckOwnerNames {

using IconRequest = pmAssertionManagement::IconRequest;

struct Owner {
    QString name;
    QString message;
    // The icon's source; None when the row names none or no row matched.
    IconRequest icon;
    // Taken when `icon` gives no picture (the background tasks' executable icon).
    IconRequest fallback;

    bool operator==(const Owner&) const = default;
};

// The first row whose process name equals `processName` (letter case ignored) decides;
// a name no row accepts comes back with its message unchanged and no icon.
Owner clean(const QString& processName, const QString& message);

// The picture of an owner: its icon, else its fallback, else nil.
ns::Ref<ns::Image> iconOf(const Owner& owner);

}
