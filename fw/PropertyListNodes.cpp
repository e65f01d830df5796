#include "fw/PropertyListNodes.h"

#include <QByteArrayView>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fw {

namespace {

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
            if (int(stack.size()) > kMaxPlistDepth)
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

}

int plistNestingDepth(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > qsizetype(UINT32_MAX))
        return 0;
    return plist_is_binary(data.constData(), uint32_t(data.size())) ? binaryDepth(data) : xmlDepth(data);
}


bool forEachPlistEntry(plist_t dictionary, const std::function<bool(const QString& key, plist_t value)>& visit)
{
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dictionary, &it);
    bool completed = true;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dictionary, it, &key, &value);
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
