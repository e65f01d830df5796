#pragma once
// The look every reader gives property-list bytes from outside before libplist parses
// them. The library recurses once per level of nesting, parses a binary list's object
// again each time another object refers to it (so a few hundred bytes can stand for
// millions of values), stops the whole process on a text that holds a NUL character, and
// truncates an ASCII text holding other bytes when it writes a binary list back.
// Plain C++ on purpose: the power-nap flag tool, which links no Qt, shares it.
#include <cstddef>

namespace fw {

// Arrays and dictionaries nested deeper than this are refused.
constexpr int kMaxPlistDepth = 512;
// A binary list may refer to one object from several places; the values that these
// repeats add to the parsed tree may not exceed this.
constexpr std::size_t kMaxPlistRepeatedValues = 65536;

enum class PlistBytesProblem {
    None,
    DamagedObjectTable,  // binary: an offset or reference outside the data, or a cycle
    NestedTooDeeply,     // deeper than kMaxPlistDepth
    TooManyRepeats,      // binary: shared objects would add more than kMaxPlistRepeatedValues
    NulInText,           // a key or string holding U+0000 (in XML: any NUL byte)
    NonAsciiText,        // binary: an ASCII text holding a byte above 0x7F, which
                         // libplist cuts off when it writes the list again
};

// The first reason to refuse the bytes, or None. Finds it without recursion, in time
// proportional to the size of the data.
PlistBytesProblem checkPlistBytes(const char* data, std::size_t size);

// What is wrong, as a phrase that completes "the property list ...".
const char* describePlistBytesProblem(PlistBytesProblem problem);

// The nesting depth of the arrays and dictionaries, as the check measures it: a binary
// list's deepest path (-1 when its object table is damaged; a depth just past
// kMaxPlistDepth when it is deeper), or for XML the deepest count of array and dict tags
// opened and not yet closed. An empty container is a level in either format.
int plistNestingDepth(const char* data, std::size_t size);

} // namespace fw
