#include "fw/PropertyListCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace fw {

namespace {

// ---- XML

// The parser recurses on array and dict elements only. The count below must never fall
// short of the parser's depth, so it errs the other way wherever the parser's reading of
// the markup could differ from ours: a tag whose name merely begins with "array" or
// "dict" (in any case) opens a level, only the exact "</array>" and "</dict>" close one,
// and inside anything that might be skipped as a whole (a comment, a CDATA section, a
// processing instruction, a declaration, a tag's attributes up to the latest end that a
// reader honouring quotes could find) opening tags still count and closing tags do not.
class XmlDepth {
public:
    XmlDepth(const char* begin, const char* end) : p_(begin), end_(end) {}

    int measure()
    {
        while ((p_ = find(p_, "<"))) {
            if (skipped("<!--", "-->") || skipped("<![CDATA[", "]]>") || skipped("<?", "?>"))
                continue;
            if (at(p_, "<!")) {
                // A declaration; one with an internal subset ("[...]") may end at "]>".
                const char* close = find(p_ + 2, ">");
                const char* limit = close ? close : end_;
                const char* bracket = std::find(p_ + 2, limit, '[');
                if (bracket != limit)
                    skipTo(latest({close, find(bracket, "]>"), quotedTagEnd(p_ + 2)}));
                else
                    skipTo(latest({close, quotedTagEnd(p_ + 2)}));
                continue;
            }
            tag();
        }
        return deepest_;
    }

private:
    static bool isNameChar(char c) { return c && !std::isspace(static_cast<unsigned char>(c)) && c != '/' && c != '>'; }

    bool at(const char* p, std::string_view text) const
    {
        return size_t(end_ - p) >= text.size() && std::memcmp(p, text.data(), text.size()) == 0;
    }

    const char* find(const char* from, std::string_view text) const
    {
        if (from >= end_)
            return nullptr;
        const auto found = std::search(from, end_, text.begin(), text.end());
        return found == end_ ? nullptr : found;
    }

    // The end of a tag for a reader that skips quoted attribute values; nullptr when a
    // quote or the tag never ends.
    const char* quotedTagEnd(const char* from) const
    {
        char quote = 0;
        for (const char* p = from; p < end_; ++p) {
            if (quote) {
                if (*p == quote)
                    quote = 0;
            } else if (*p == '"' || *p == '\'') {
                quote = *p;
            } else if (*p == '>') {
                return p;
            }
        }
        return nullptr;
    }

    // The later of the candidate ends; a missing one means the markup runs to the end.
    const char* latest(std::initializer_list<const char*> ends) const
    {
        const char* last = nullptr;
        for (const char* e : ends) {
            if (!e)
                return end_;
            last = std::max(last, e);
        }
        return last;
    }

    bool skipped(std::string_view open, std::string_view close)
    {
        if (!at(p_, open))
            return false;
        const char* e = find(p_ + open.size(), close);
        skipTo(e ? e + close.size() : end_);
        return true;
    }

    // Counts the opening tags between here and `to` and moves there.
    void skipTo(const char* to)
    {
        for (const char* p = p_ + 1; (p = find(p, "<")) && p < to; ++p)
            if (opensContainer(p + 1))
                open();
        p_ = std::min(std::max(to, p_ + 1), end_);
    }

    bool opensContainer(const char* name) const
    {
        auto startsWithNoCase = [&](std::string_view word) {
            if (size_t(end_ - name) < word.size())
                return false;
            for (size_t i = 0; i < word.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(name[i])) != word[i])
                    return false;
            return true;
        };
        return startsWithNoCase("array") || startsWithNoCase("dict");
    }

    void open() { deepest_ = std::max(deepest_, ++depth_); }

    void tag()
    {
        const char* name = p_ + 1;
        const bool closing = name < end_ && *name == '/';
        if (closing)
            ++name;
        const char* nameEnd = name;
        while (nameEnd < end_ && isNameChar(*nameEnd))
            ++nameEnd;
        const std::string_view tagName(name, size_t(nameEnd - name));
        const char* blanksEnd = nameEnd;
        while (blanksEnd < end_ && std::isspace(static_cast<unsigned char>(*blanksEnd)))
            ++blanksEnd;

        if (closing) {
            if ((tagName == "array" || tagName == "dict") && blanksEnd < end_ && *blanksEnd == '>') {
                depth_ = std::max(0, depth_ - 1);
                p_ = blanksEnd + 1;
                return;
            }
        } else if (opensContainer(name)) {
            // An empty container is a level, as in a binary list, and closes at once,
            // except at the top: the parser puts whatever follows the first value into it.
            const bool topLevel = depth_ == 0;
            open();
            if ((tagName == "array" || tagName == "dict") && at(blanksEnd, "/>")) {
                if (!topLevel)
                    --depth_;
                p_ = blanksEnd + 2;
                return;
            }
        }
        p_ = nameEnd;
        skipTo(latest({find(nameEnd, ">"), quotedTagEnd(nameEnd)}));
    }

    const char* p_;
    const char* end_;
    int depth_ = 0;
    int deepest_ = 0;
};

// ---- binary

struct BinaryFacts {
    PlistBytesProblem problem = PlistBytesProblem::None;
    int depth = 0;
};

uint64_t saturatingAdd(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Walks the object graph from the top object without recursion: its depth, whether it
// repeats containers too often, whether any text holds U+0000 or, typed ASCII, a byte
// beyond it.
BinaryFacts inspectBinary(const unsigned char* bytes, uint64_t size)
{
    BinaryFacts facts;
    auto damaged = [&] {
        facts.problem = PlistBytesProblem::DamagedObjectTable;
        facts.depth = -1;
        return facts;
    };
    if (size < 8 + 32)
        return damaged();
    const unsigned char* trailer = bytes + size - 32;
    auto bigEndian = [](const unsigned char* p) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | p[i];
        return v;
    };
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const uint64_t count = bigEndian(trailer + 8);
    const uint64_t top = bigEndian(trailer + 16);
    const uint64_t tableOffset = bigEndian(trailer + 24);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || count == 0 || top >= count
        || tableOffset >= size || count > size / uint64_t(offsetSize)
        || tableOffset + count * uint64_t(offsetSize) > size - 32)
        return damaged();

    auto readInt = [&](uint64_t at, int width, uint64_t* out) {
        if (at > size || uint64_t(width) > size - at)
            return false;
        uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | bytes[at + uint64_t(i)];
        *out = v;
        return true;
    };

    enum class Object { Damaged, Leaf, Container, NulText, NonAsciiText };
    // Reads one object; a container's references go to `kids`.
    auto read = [&](uint64_t index, std::vector<uint64_t>* kids) {
        kids->clear();
        uint64_t at = 0;
        if (index >= count || !readInt(tableOffset + index * uint64_t(offsetSize), offsetSize, &at) || at >= size)
            return Object::Damaged;
        const unsigned char marker = bytes[at];
        const int type = marker >> 4;
        const bool text = type == 0x5 || type == 0x6 || type == 0x7;
        const bool container = type == 0xA || type == 0xC || type == 0xD;
        if (!text && !container)
            return Object::Leaf;
        uint64_t n = marker & 0x0F;
        uint64_t body = at + 1;
        if (n == 0x0F) {
            if (body >= size || (bytes[body] >> 4) != 0x1)
                return Object::Damaged;
            const int width = 1 << (bytes[body] & 0x0F);
            if (width > 8 || !readInt(body + 1, width, &n))
                return Object::Damaged;
            body += 1 + uint64_t(width);
        }
        if (text) {
            const uint64_t unit = type == 0x6 ? 2 : 1;
            if (n > size || body > size || n * unit > size - body)
                return Object::Damaged;
            for (uint64_t i = 0; i < n; ++i) {
                const unsigned char* u = bytes + body + i * unit;
                if (u[0] == 0 && (unit == 1 || u[1] == 0))
                    return Object::NulText;
                if (type == 0x5 && u[0] > 0x7F)
                    return Object::NonAsciiText;
            }
            return Object::Leaf;
        }
        const uint64_t total = type == 0xD ? n * 2 : n;
        if (total > size || body > size || total * uint64_t(refSize) > size - body)
            return Object::Damaged;
        for (uint64_t i = 0; i < total; ++i) {
            uint64_t kid = 0;
            readInt(body + i * uint64_t(refSize), refSize, &kid);
            if (kid >= count)
                return Object::Damaged;
            kids->push_back(kid);
        }
        return Object::Container;
    };

    // Post-order walk. For each object, its depth and the number of values its parsed
    // tree holds, both kept once known; an object met again while still open is a cycle.
    constexpr int kUnvisited = 0, kOpen = -1;
    std::vector<int> depthOf(size_t(count), kUnvisited);
    std::vector<uint64_t> valuesOf(size_t(count), 0);
    // Every reference held by a distinct container: the values the tree would hold if
    // no container were reached twice.
    uint64_t references = 0;
    struct Frame {
        uint64_t index;
        std::vector<uint64_t> kids;
        size_t next = 0;
        int deepest = 0;
        uint64_t values = 1;
    };
    std::vector<Frame> stack;
    auto enter = [&](uint64_t index) {
        Frame frame{index, {}, 0, 0, 1};
        const Object object = read(index, &frame.kids);
        if (object != Object::Leaf && object != Object::Container)
            return object;
        references += frame.kids.size();
        depthOf[size_t(index)] = kOpen;
        stack.push_back(std::move(frame));
        return object;
    };
    // A text that is refused ends the walk with its problem.
    auto refusedText = [&](Object object) {
        facts.problem = object == Object::NulText ? PlistBytesProblem::NulInText : PlistBytesProblem::NonAsciiText;
        return facts;
    };
    switch (const Object object = enter(top)) {
    case Object::Damaged:
        return damaged();
    case Object::NulText:
    case Object::NonAsciiText:
        return refusedText(object);
    default:
        break;
    }
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.kids.size()) {
            const uint64_t kid = frame.kids[frame.next++];
            const int known = depthOf[size_t(kid)];
            if (known == kOpen)
                return damaged();
            if (known > 0) {
                frame.deepest = std::max(frame.deepest, known);
                frame.values = saturatingAdd(frame.values, valuesOf[size_t(kid)]);
                continue;
            }
            if (int(stack.size()) > kMaxPlistDepth) {
                facts.problem = PlistBytesProblem::NestedTooDeeply;
                facts.depth = int(stack.size()) + 1;
                return facts;
            }
            switch (const Object object = enter(kid)) {
            case Object::Damaged:
                return damaged();
            case Object::NulText:
            case Object::NonAsciiText:
                return refusedText(object);
            default:
                continue;
            }
        }
        const int depth = frame.deepest + 1;
        const uint64_t values = frame.values;
        depthOf[size_t(frame.index)] = depth;
        valuesOf[size_t(frame.index)] = values;
        stack.pop_back();
        if (!stack.empty()) {
            stack.back().deepest = std::max(stack.back().deepest, depth);
            stack.back().values = saturatingAdd(stack.back().values, values);
            continue;
        }
        facts.depth = depth;
        if (depth > kMaxPlistDepth)
            facts.problem = PlistBytesProblem::NestedTooDeeply;
        else if (values - 1 > references && values - 1 - references > kMaxPlistRepeatedValues)
            facts.problem = PlistBytesProblem::TooManyRepeats;
    }
    return facts;
}

bool isBinary(const char* data, std::size_t size)
{
    return size >= 8 && std::memcmp(data, "bplist00", 8) == 0;
}

} // namespace

PlistBytesProblem checkPlistBytes(const char* data, std::size_t size)
{
    if (isBinary(data, size))
        return inspectBinary(reinterpret_cast<const unsigned char*>(data), size).problem;
    if (std::memchr(data, 0, size))
        return PlistBytesProblem::NulInText;
    return XmlDepth(data, data + size).measure() > kMaxPlistDepth ? PlistBytesProblem::NestedTooDeeply
                                                                  : PlistBytesProblem::None;
}

int plistNestingDepth(const char* data, std::size_t size)
{
    if (isBinary(data, size))
        return inspectBinary(reinterpret_cast<const unsigned char*>(data), size).depth;
    return XmlDepth(data, data + size).measure();
}

const char* describePlistBytesProblem(PlistBytesProblem problem)
{
    switch (problem) {
    case PlistBytesProblem::None:
        return "is readable";
    case PlistBytesProblem::DamagedObjectTable:
        return "has a damaged object table";
    case PlistBytesProblem::NestedTooDeeply:
        return "is nested too deeply";
    case PlistBytesProblem::TooManyRepeats:
        return "refers to the same values too many times";
    case PlistBytesProblem::NulInText:
        return "holds a text with a NUL character";
    case PlistBytesProblem::NonAsciiText:
        return "holds an ASCII text with a byte beyond ASCII";
    }
    return "cannot be read";
}

} // namespace fw
