#include "bridge/PropertyList.h"

#include <plist/plist.h>

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ns {

namespace {

const QString kCocoaDomain = QStringLiteral("NSCocoaErrorDomain");
constexpr long long kReadCorruptError = 3840;
constexpr long long kWriteInvalidError = 3851;

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

Ref<Error> invalidForFormat(uint64_t format, const QString& why)
{
    return Error::make(kCocoaDomain, kWriteInvalidError,
                       QStringLiteral("Property list invalid for format: %1 (%2)").arg(format).arg(why));
}

Ref<Error> corrupt(const QString& why)
{
    return Error::make(kCocoaDomain, kReadCorruptError,
                       QStringLiteral("The data couldn’t be read because it isn’t in the correct format. (%1)").arg(why));
}

// The system names the offending value by its Core Foundation type.
QString cfTypeName(const Object* o)
{
    if (cast<Null>(o))
        return QStringLiteral("CFNull");
    if (cast<URL>(o))
        return QStringLiteral("CFURL");
    if (cast<Number>(o))
        return QStringLiteral("CFNumber");
    return o->className();
}

// ---- writing

plist_t toPlist(const Object* o, uint64_t format, int depth, Ref<Error>* error)
{
    if (depth > PropertyListSerialization::kMaxDepth) {
        *error = invalidForFormat(format, QStringLiteral("property list nested too deeply"));
        return nullptr;
    }
    if (const auto* s = cast<String>(o))
        return plist_new_string(s->string().toUtf8().constData());
    if (const auto* n = cast<Number>(o)) {
        if (n->isBoolean())
            return plist_new_bool(n->boolValue());
        if (n->isReal())
            return plist_new_real(n->doubleValue());
        return plist_new_uint(n->unsignedLongLongValue());
    }
    if (const auto* d = cast<Data>(o))
        return plist_new_data(d->bytes().constData(), uint64_t(d->length()));
    if (const auto* date = cast<Date>(o)) {
        const double since = date->timeIntervalSinceReferenceDate();
        const double whole = std::floor(since);
        // The library keeps seconds since 2001 in 32 bits (1933 to 2069).
        if (!std::isfinite(since) || whole < INT32_MIN || whole > INT32_MAX) {
            *error = invalidForFormat(format, QStringLiteral("date out of range"));
            return nullptr;
        }
        const int32_t usec = std::min<int32_t>(999999, int32_t(std::lround((since - whole) * 1e6)));
        return plist_new_date(int32_t(whole), usec);
    }
    if (const auto* a = cast<Array>(o)) {
        PlistPtr array(plist_new_array());
        for (const auto& item : a->items()) {
            plist_t child = toPlist(item.get(), format, depth + 1, error);
            if (!child)
                return nullptr;
            plist_array_append_item(array.get(), child);
        }
        return array.release();
    }
    if (const auto* d = cast<Dictionary>(o)) {
        // Keys are written sorted, as the system's writer does, so equal dictionaries
        // always give equal bytes.
        std::vector<const Dictionary::Entry*> entries;
        for (const auto& entry : d->entries()) {
            if (!cast<String>(entry.key.get())) {
                *error = invalidForFormat(format, QStringLiteral("property list dictionaries may only have keys which are CFStrings, not '%1'")
                                                      .arg(cfTypeName(entry.key.get())));
                return nullptr;
            }
            entries.push_back(&entry);
        }
        std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
            return cast<String>(a->key.get())->string() < cast<String>(b->key.get())->string();
        });
        PlistPtr dict(plist_new_dict());
        for (const auto* entry : entries) {
            plist_t child = toPlist(entry->value.get(), format, depth + 1, error);
            if (!child)
                return nullptr;
            plist_dict_set_item(dict.get(), cast<String>(entry->key.get())->string().toUtf8().constData(), child);
        }
        return dict.release();
    }
    *error = invalidForFormat(format, QStringLiteral("property lists cannot contain objects of type '%1'").arg(cfTypeName(o)));
    return nullptr;
}

// ---- reading

// Nesting depth of an XML property list, counted on its array and dict tags, so that
// input the parser would recurse through too deeply is refused before it sees it.
int xmlDepth(const QByteArray& xml)
{
    int depth = 0, deepest = 0;
    const char* p = xml.constData();
    const char* end = p + xml.size();
    while ((p = static_cast<const char*>(memchr(p, '<', size_t(end - p))))) {
        ++p;
        const bool closing = p < end && *p == '/';
        if (closing)
            ++p;
        const char* name = p;
        while (p < end && std::isalpha(static_cast<unsigned char>(*p)))
            ++p;
        const QByteArrayView tag(name, p - name);
        if (tag != "array" && tag != "dict")
            continue;
        const char* close = static_cast<const char*>(memchr(p, '>', size_t(end - p)));
        const bool selfClosing = close && close > p && close[-1] == '/';
        if (closing)
            --depth;
        else if (!selfClosing)
            deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

// Nesting depth of a binary property list, walked from its object table without
// recursion; -1 when the table is damaged or refers back into itself.
int binaryDepth(const QByteArray& bin)
{
    const auto* bytes = reinterpret_cast<const uchar*>(bin.constData());
    const qsizetype size = bin.size();
    if (size < 8 + 32)
        return -1;
    const uchar* trailer = bytes + size - 32;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 count = qFromBigEndian<quint64>(trailer + 8);
    const quint64 top = qFromBigEndian<quint64>(trailer + 16);
    const quint64 tableOffset = qFromBigEndian<quint64>(trailer + 24);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || count == 0 || top >= count
        || tableOffset >= quint64(size) || count > quint64(size) / quint64(offsetSize)
        || tableOffset + count * quint64(offsetSize) > quint64(size - 32))
        return -1;

    auto readInt = [&](quint64 at, int width, quint64* out) {
        if (at + quint64(width) > quint64(size))
            return false;
        quint64 v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | bytes[at + quint64(i)];
        *out = v;
        return true;
    };
    auto objectOffset = [&](quint64 index, quint64* out) {
        return index < count && readInt(tableOffset + index * quint64(offsetSize), offsetSize, out);
    };
    // The children of a container object; false for a damaged object.
    auto children = [&](quint64 index, std::vector<quint64>* out) {
        out->clear();
        quint64 at = 0;
        if (!objectOffset(index, &at) || at >= quint64(size))
            return false;
        const uchar marker = bytes[at];
        const int type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        quint64 n = marker & 0x0F;
        quint64 refs = at + 1;
        if (n == 0x0F) {
            if (refs >= quint64(size) || (bytes[refs] >> 4) != 0x1)
                return false;
            const int width = 1 << (bytes[refs] & 0x0F);
            if (width > 8 || !readInt(refs + 1, width, &n))
                return false;
            refs += 1 + quint64(width);
        }
        const quint64 total = type == 0xD ? n * 2 : n;
        if (total > quint64(size) || refs + total * quint64(refSize) > quint64(size))
            return false;
        for (quint64 i = 0; i < total; ++i) {
            quint64 child = 0;
            readInt(refs + i * quint64(refSize), refSize, &child);
            if (child >= count)
                return false;
            out->push_back(child);
        }
        return true;
    };

    // Post-order walk with memoised depths; an object met again while still open is a
    // cycle.
    enum : int { Unvisited = 0, Open = -1 };
    std::vector<int> depthOf(size_t(count), Unvisited);
    struct Frame {
        quint64 index;
        std::vector<quint64> kids;
        size_t next = 0;
        int deepest = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({top, {}, 0, 0});
    if (!children(top, &stack.back().kids))
        return -1;
    depthOf[size_t(top)] = Open;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.kids.size()) {
            const quint64 kid = frame.kids[frame.next++];
            const int known = depthOf[size_t(kid)];
            if (known == Open)
                return -1;
            if (known > 0) {
                frame.deepest = std::max(frame.deepest, known);
                continue;
            }
            if (int(stack.size()) > PropertyListSerialization::kMaxDepth)
                return int(stack.size());
            Frame next{kid, {}, 0, 0};
            if (!children(kid, &next.kids))
                return -1;
            depthOf[size_t(kid)] = Open;
            stack.push_back(std::move(next));
            continue;
        }
        const int depth = frame.deepest + 1;
        depthOf[size_t(frame.index)] = depth;
        stack.pop_back();
        if (!stack.empty())
            stack.back().deepest = std::max(stack.back().deepest, depth);
        else
            return depth;
    }
    return -1;
}

Ref<Object> fromPlist(plist_t node, uint64_t options, Ref<Error>* error)
{
    const bool mutableContainers = options != PropertyListSerialization::Immutable;
    const bool mutableLeaves = options == PropertyListSerialization::MutableContainersAndLeaves;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return Number::withBool(v != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // The formats store signed 64-bit integers.
        return Number::withLongLong(static_cast<long long>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return Number::withDouble(v);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        const QString s = QString::fromUtf8(text, qsizetype(length));
        if (mutableLeaves)
            return make<MutableString>(s);
        return make<String>(s);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        QByteArray data(bytes, qsizetype(length));
        if (mutableLeaves)
            return make<MutableData>(std::move(data));
        return make<Data>(std::move(data));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Date::withTimeIntervalSince1970(Date::kReferenceDateSince1970 + sec + usec / 1e6);
    }
    case PLIST_ARRAY: {
        QList<Ref<Object>> items;
        const uint32_t n = plist_array_get_size(node);
        items.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            Ref<Object> item = fromPlist(plist_array_get_item(node, i), options, error);
            if (!item)
                return nullptr;
            items.append(std::move(item));
        }
        if (mutableContainers)
            return make<MutableArray>(std::move(items));
        return Array::withObjects(std::move(items));
    }
    case PLIST_DICT: {
        std::vector<Dictionary::Entry> entries;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                free(key);
                break;
            }
            Ref<Object> v = fromPlist(value, options, error);
            Ref<Object> k = make<String>(QString::fromUtf8(key));
            free(key);
            if (!v) {
                free(it);
                return nullptr;
            }
            entries.push_back({std::move(k), std::move(v)});
        }
        free(it);
        if (mutableContainers)
            return make<MutableDictionary>(std::move(entries));
        return Dictionary::withEntries(std::move(entries));
    }
    default:
        *error = corrupt(QStringLiteral("unsupported value type"));
        return nullptr;
    }
}

}

Ref<Data> PropertyListSerialization::dataWithPropertyList(const Object* plist, uint64_t format, Ref<Error>* error)
{
    Ref<Error> local;
    Ref<Error>* err = error ? error : &local;
    if (format != XMLFormat && format != BinaryFormat) {
        *err = invalidForFormat(format, QStringLiteral("property list format not supported"));
        return nullptr;
    }
    if (!plist) {
        *err = invalidForFormat(format, QStringLiteral("property list is nil"));
        return nullptr;
    }
    Ref<Error> failure;
    PlistPtr root(toPlist(plist, format, 0, &failure));
    if (!root) {
        *err = failure;
        return nullptr;
    }
    char* out = nullptr;
    uint32_t length = 0;
    if (format == XMLFormat)
        plist_to_xml(root.get(), &out, &length);
    else
        plist_to_bin(root.get(), &out, &length);
    if (!out) {
        *err = invalidForFormat(format, QStringLiteral("the property list could not be written"));
        return nullptr;
    }
    auto data = make<Data>(QByteArray(out, qsizetype(length)));
    if (format == XMLFormat)
        plist_to_xml_free(out);
    else
        plist_to_bin_free(out);
    return data;
}

Ref<Object> PropertyListSerialization::propertyListWithData(const QByteArray& data, uint64_t options,
                                                            uint64_t* format, Ref<Error>* error)
{
    Ref<Error> local;
    Ref<Error>* err = error ? error : &local;
    if (data.isEmpty()) {
        *err = corrupt(QStringLiteral("no data"));
        return nullptr;
    }
    if (data.size() > qsizetype(UINT32_MAX)) {
        *err = corrupt(QStringLiteral("too large"));
        return nullptr;
    }
    const bool binary = plist_is_binary(data.constData(), uint32_t(data.size())) != 0;
    const int depth = binary ? binaryDepth(data) : xmlDepth(data);
    if (depth < 0 || depth > kMaxDepth) {
        *err = corrupt(depth < 0 ? QStringLiteral("damaged object table") : QStringLiteral("nested too deeply"));
        return nullptr;
    }
    plist_t parsed = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &parsed);
    PlistPtr root(parsed);
    if (!root) {
        *err = corrupt(QStringLiteral("no property list"));
        return nullptr;
    }
    Ref<Error> failure;
    Ref<Object> result = fromPlist(root.get(), options, &failure);
    if (!result) {
        *err = failure;
        return nullptr;
    }
    if (format)
        *format = binary ? BinaryFormat : XMLFormat;
    return result;
}

}
