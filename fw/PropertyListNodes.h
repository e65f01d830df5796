#pragma once

#include <QByteArray>
#include <QString>

#include "fw/PropertyListCheck.h"

#include <plist/plist.h>

#include <functional>
#include <memory>

// Small pieces for walking libplist's node trees, shared by every reader that
// turns a property list into its own kind of value.
namespace fw {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
// Owns a node tree and frees it whole.
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// checkPlistBytes on a QByteArray: bytes from outside are checked before libplist
// parses them.
inline PlistBytesProblem checkPlistBytes(const QByteArray& data)
{
    return checkPlistBytes(data.constData(), std::size_t(data.size()));
}
inline int plistNestingDepth(const QByteArray& data)
{
    return plistNestingDepth(data.constData(), std::size_t(data.size()));
}

// Calls `visit` with each key and value of a dictionary node, in the
// dictionary's order, and frees the library's iterator and key copies on every
// path. Stops at the first `visit` that returns false and returns false then.
// The library stops the process on a key holding U+0000, so a tree read from outside
// must come from bytes that passed checkPlistBytes.
bool forEachPlistEntry(plist_t dictionary, const std::function<bool(const QString& key, plist_t value)>& visit);

} // namespace fw
