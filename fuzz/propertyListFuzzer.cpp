// Property lists read into native objects, in either format (event reports, the settings
// snapshots stored in the history, the Do Not Disturb preferences, bundles' Info.plist),
// and every list that reads written back in both formats and read again.
#include "FuzzSupport.h"
#include "bridge/PropertyList.h"

#include <cstdlib>

using ns::PropertyListSerialization;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytes(data, size);
    // The options come from the length, so the corpus stays plain property lists.
    const uint64_t options = size % 3;
    uint64_t format = 0;
    ns::Ref<ns::Error> error;
    const ns::Ref<ns::Object> plist = PropertyListSerialization::propertyListWithData(bytes, options, &format, &error);
    if (!plist) {
        if (!error)
            std::abort();
        return 0;
    }
    for (const uint64_t out : {uint64_t(PropertyListSerialization::XMLFormat), uint64_t(PropertyListSerialization::BinaryFormat)}) {
        ns::Ref<ns::Error> writeError;
        const ns::Ref<ns::Data> written = PropertyListSerialization::dataWithPropertyList(plist.get(), out, &writeError);
        if (!written)
            continue;
        ns::Ref<ns::Error> rereadError;
        if (!PropertyListSerialization::propertyListWithData(written->bytes(), options, nullptr, &rereadError))
            std::abort();
    }
    return 0;
}
