// The check that property-list bytes pass before libplist sees them. Bytes it lets
// through must parse without stopping the process, and the tree must be no deeper than
// the check measured: a deeper tree means that the check and the parser read the markup
// differently, the gap deeply nested input would slip through. The other way round, the
// library's own writing of a tree it let through must pass the check as well: in XML
// always, in binary for a list read from binary (the binary writer turns text that is no
// UTF-8, which only XML can bring, into U+0000; our writers hand it UTF-8 only).
#include "fw/PropertyListNodes.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The depth of the arrays and dictionaries of a parsed tree, without recursion; every
// key is read on the way, as the readers read them.
int treeDepth(plist_t root)
{
    int deepest = 0;
    std::vector<std::pair<plist_t, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, above] = pending.back();
        pending.pop_back();
        const plist_type type = plist_get_node_type(node);
        if (type != PLIST_ARRAY && type != PLIST_DICT)
            continue;
        const int depth = above + 1;
        deepest = std::max(deepest, depth);
        if (type == PLIST_ARRAY) {
            for (uint32_t i = 0, n = plist_array_get_size(node); i < n; ++i)
                pending.emplace_back(plist_array_get_item(node, i), depth);
        } else {
            fw::forEachPlistEntry(node, [&](const QString&, plist_t value) {
                pending.emplace_back(value, depth);
                return true;
            });
        }
    }
    return deepest;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    if (fw::checkPlistBytes(bytes, size) != fw::PlistBytesProblem::None)
        return 0;
    const int measured = fw::plistNestingDepth(bytes, size);
    plist_t parsed = nullptr;
    plist_from_memory(bytes, uint32_t(size), &parsed);
    const fw::PlistPtr root(parsed);
    if (!root)
        return 0;
    if (treeDepth(root.get()) > measured)
        std::abort();
    for (const bool binary : {false, true}) {
        if (binary && !plist_is_binary(bytes, uint32_t(size)))
            continue;
        char* out = nullptr;
        uint32_t length = 0;
        binary ? plist_to_bin(root.get(), &out, &length) : plist_to_xml(root.get(), &out, &length);
        const fw::PlistBytesProblem problem = out ? fw::checkPlistBytes(out, length) : fw::PlistBytesProblem::None;
        binary ? plist_to_bin_free(out) : plist_to_xml_free(out);
        if (problem != fw::PlistBytesProblem::None)
            std::abort();
    }
    return 0;
}
