#pragma once

#include <QByteArray>
#include <QString>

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

// libplist's readers recurse once per level of nesting and follow a binary list's
// object references wherever they point, so bytes from outside are measured with
// plistNestingDepth before they are parsed, and deeper ones refused.
constexpr int kMaxPlistDepth = 512;

// The nesting depth of the arrays and dictionaries in an XML or binary property
// list, found without recursion; -1 for a binary list whose object table is damaged
// or refers back into itself.
int plistNestingDepth(const QByteArray& data);

// Calls `visit` with each key and value of a dictionary node, in the
// dictionary's order, and frees the library's iterator and key copies on every
// path. Stops at the first `visit` that returns false and returns false then.
bool forEachPlistEntry(plist_t dictionary, const std::function<bool(const QString& key, plist_t value)>& visit);

} // namespace fw
