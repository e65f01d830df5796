#pragma once
// NSPropertyListSerialization on libplist: native property lists to bytes in the XML
// (100) or binary (200) format and back. Reading recognises either format from the bytes.
#include "bridge/nsCollections.h"
#include "fw/PropertyListNodes.h"

#include <cstdint>

namespace ns {

class PropertyListSerialization {
public:
    enum Format : uint64_t { OpenStepFormat = 1, XMLFormat = 100, BinaryFormat = 200 };
    enum ReadOptions : uint64_t { Immutable = 0, MutableContainers = 1, MutableContainersAndLeaves = 2 };

    // dataWithPropertyList:format:options:error: nil, with *error set, when the object
    // holds a value the format cannot carry or the format is not written.
    static Ref<Data> dataWithPropertyList(const Object* plist, uint64_t format, Ref<Error>* error);

    // propertyListWithData:options:format:error: nil, with *error set, for bytes that
    // are no property list. *format receives the recognised format.
    static Ref<Object> propertyListWithData(const QByteArray& data, uint64_t options,
                                            uint64_t* format, Ref<Error>* error);

    // Deeper nesting is refused: the parser underneath recurses once per level.
    static constexpr int kMaxDepth = fw::kMaxPlistDepth;
};

}
