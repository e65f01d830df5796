/*
 * Iterates a libplist dictionary node through the library's own iterator, passing each key as a
 * QString with its value to a callback.
 */
#include "fw/PropertyListNodes.h"

#include <cstdlib>

namespace fw {

bool forEachPlistEntry(plist_t dictionary, const std::function<bool(const QString& key, plist_t value)>& visit)
{
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dictionary, &it);
    bool completed = true;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dictionary, it, &key, &value);
        // A null value ends the entries; a key that may have come with it is freed before leaving.
        if (!value) {
            std::free(key);
            break;
        }
        const QString name = QString::fromUtf8(key ? key : "");
        std::free(key);
        if (!visit(name, value)) {
            completed = false;
            break;
        }
    }
    std::free(it);
    return completed;
}

} // namespace fw
