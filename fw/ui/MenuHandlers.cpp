/*
 * Keeps handlers in a vector in the order they were first added, matched by name without regard to
 * case. add replaces a matching entry in place, so each name holds at most one entry. has and call
 * scan the vector with the same comparison.
 */
#include "fw/ui/MenuHandlers.h"

#include <algorithm>

namespace fw {

namespace {
bool sameItemName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
}

void MenuHandlers::add(const QString& itemName, MenuHandler handler)
{
    for (auto& [name, existing] : handlers_) {
        if (sameItemName(name, itemName)) {
            existing = std::move(handler);
            return;
        }
    }
    handlers_.emplace_back(itemName, std::move(handler));
}

bool MenuHandlers::has(const QString& itemName) const
{
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [&](const auto& entry) { return sameItemName(entry.first, itemName); });
}

bool MenuHandlers::call(const QString& itemName) const
{
    for (const auto& [name, handler] : handlers_) {
        // An entry whose handler is empty counts as missing here, though has still reports the
        // name as present.
        if (sameItemName(name, itemName) && handler) {
            // A handler may close its window and with it these registrations.
            const MenuHandler run = handler;
            return run();
        }
    }
    return false;
}

}
