#include "tracking/powerLogLineFilter.h"

#include <bit>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#define NOCTURO_X86_VECTORS 1
#endif

namespace {

constexpr std::size_t kAnchorCount = std::size(powerLogLineFilter::kAnchors);

int& vectorBits()
{
    static int bits = 256;
    return bits;
}

bool anchoredAt(const char16_t* at)
{
    for (const std::string_view anchor : powerLogLineFilter::kAnchors) {
        if (at[0] == char16_t(anchor[0]) && at[2] == char16_t(anchor[2]))
            return true;
    }
    return false;
}

#if defined(NOCTURO_X86_VECTORS)

// The vector code narrows characters to bytes with unsigned saturation: a character above
// 255 becomes 0 or 255, neither of which is in an anchor or is a line feed, so the
// narrowed bytes find exactly what the characters would.

// Sixteen characters as bytes.
__m128i narrow16(const char16_t* from)
{
    return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8)));
}

template <std::size_t... anchor>
__m128i anchorsAt16(__m128i here, __m128i twoOn, const __m128i* firsts, const __m128i* thirds,
                    std::index_sequence<anchor...>)
{
    return (_mm_setzero_si128() | ... |
            _mm_and_si128(_mm_cmpeq_epi8(here, firsts[anchor]), _mm_cmpeq_epi8(twoOn, thirds[anchor])));
}

// Thirty-two characters as bytes, in the order the 256-bit pack leaves them: characters
// 0-7, 16-23, 8-15, 24-31. Both operands of a comparison are in that order, so only the
// positions read from a mask need to be put back (inOrder).
__attribute__((target("avx2"))) __m256i narrow32(const char16_t* from)
{
    return _mm256_packus_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 16)));
}

template <std::size_t... anchor>
__attribute__((target("avx2"))) __m256i anchorsAt32(__m256i here, __m256i twoOn, const __m256i* firsts,
                                                    const __m256i* thirds, std::index_sequence<anchor...>)
{
    return (_mm256_setzero_si256() | ... |
            _mm256_and_si256(_mm256_cmpeq_epi8(here, firsts[anchor]), _mm256_cmpeq_epi8(twoOn, thirds[anchor])));
}

unsigned inOrder(unsigned mask)
{
    return (mask & 0xFF0000FFu) | ((mask & 0x0000FF00u) << 8) | ((mask & 0x00FF0000u) >> 8);
}

bool hasAVX2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")
                             && __builtin_cpu_supports("bmi");
    return has && vectorBits() >= 256;
}

#endif

}

void powerLogLineFilter::setVectorBitsForTesting(int bits)
{
    vectorBits() = bits;
}

powerLogLineFilter::powerLogLineFilter(QStringView text, qint64 firstLine)
    : at_(text.utf16()), end_(text.utf16() + text.size()), lineStart_(at_), line_(firstLine)
{
}

bool powerLogLineFilter::next(QStringView& line, qint64& number)
{
    // The widest vectors first; each stops where its loads would pass the end.
    if (const char16_t* hit = skipAVX2())
        return take(hit, line, number);
    if (const char16_t* hit = skipSSE2())
        return take(hit, line, number);
    for (; end_ - at_ > 2; ++at_) {
        if (*at_ == u'\n') {
            ++line_;
            lineStart_ = at_ + 1;
        } else if (anchoredAt(at_)) {
            return take(at_, line, number);
        }
    }
    for (; at_ < end_; ++at_) {
        if (*at_ == u'\n') {
            ++line_;
            lineStart_ = at_ + 1;
        }
    }
    return false;
}

// Hands over the line holding `hit` and goes on after it.
bool powerLogLineFilter::take(const char16_t* hit, QStringView& line, qint64& number)
{
    const qsizetype feed = QStringView(hit, end_).indexOf(u'\n');
    const char16_t* const lineEnd = feed < 0 ? end_ : hit + feed;
    line = QStringView(lineStart_, lineEnd);
    number = line_;
    if (lineEnd == end_) {
        at_ = lineStart_ = end_;
    } else {
        at_ = lineStart_ = lineEnd + 1;
        ++line_;
    }
    return true;
}

#if defined(NOCTURO_X86_VECTORS)

// Both loops count the line feeds they pass over and stop at the first anchor, which
// they return, or where their loads would pass the end (null). Blocks without either,
// most of them, cost a handful of instructions.

const char16_t* powerLogLineFilter::skipSSE2()
{
    if (vectorBits() < 128)
        return nullptr;
    constexpr auto anchors = std::make_index_sequence<kAnchorCount>();
    __m128i firsts[kAnchorCount];
    __m128i thirds[kAnchorCount];
    for (std::size_t i = 0; i < kAnchorCount; ++i) {
        firsts[i] = _mm_set1_epi8(kAnchors[i][0]);
        thirds[i] = _mm_set1_epi8(kAnchors[i][2]);
    }
    const __m128i feed = _mm_set1_epi8('\n');
    const char16_t* at = at_;
    const char16_t* hit = nullptr;
    while (end_ - at >= 18) {
        const __m128i here = narrow16(at);
        unsigned found = unsigned(_mm_movemask_epi8(anchorsAt16(here, narrow16(at + 2), firsts, thirds, anchors)));
        unsigned feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(here, feed)));
        if (found)
            feeds &= (1u << std::countr_zero(found)) - 1;
        if (feeds) {
            lineStart_ = at + std::bit_width(feeds);
            for (; feeds; feeds &= feeds - 1)
                ++line_;
        }
        if (found) {
            hit = at + std::countr_zero(found);
            break;
        }
        at += 16;
    }
    at_ = at;
    return hit;
}

__attribute__((target("avx2,popcnt,bmi"))) const char16_t* powerLogLineFilter::skipAVX2()
{
    if (!hasAVX2())
        return nullptr;
    constexpr auto anchors = std::make_index_sequence<kAnchorCount>();
    __m256i firsts[kAnchorCount];
    __m256i thirds[kAnchorCount];
    for (std::size_t i = 0; i < kAnchorCount; ++i) {
        firsts[i] = _mm256_set1_epi8(kAnchors[i][0]);
        thirds[i] = _mm256_set1_epi8(kAnchors[i][2]);
    }
    const __m256i feed = _mm256_set1_epi8('\n');
    const char16_t* at = at_;
    qint64 line = line_;
    const char16_t* lineStart = lineStart_;
    const char16_t* hit = nullptr;
    while (end_ - at >= 34) {
        const __m256i here = narrow32(at);
        unsigned found = unsigned(_mm256_movemask_epi8(anchorsAt32(here, narrow32(at + 2), firsts, thirds, anchors)));
        unsigned feeds = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, feed)));
        if ((found | feeds) == 0) {
            at += 32;
            continue;
        }
        found = inOrder(found);
        feeds = inOrder(feeds);
        if (found)
            feeds &= (1u << std::countr_zero(found)) - 1;
        if (feeds) {
            lineStart = at + std::bit_width(feeds);
            line += std::popcount(feeds);
        }
        if (found) {
            hit = at + std::countr_zero(found);
            break;
        }
        at += 32;
    }
    at_ = at;
    line_ = line;
    lineStart_ = lineStart;
    return hit;
}

#else

const char16_t* powerLogLineFilter::skipSSE2()
{
    return nullptr;
}

const char16_t* powerLogLineFilter::skipAVX2()
{
    return nullptr;
}

#endif
