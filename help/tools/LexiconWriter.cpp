/*
 * Builds the binary search index for the help window from a folder of help pages.
 * lexiconForHelpFolder reads every .html and .htm file in sorted path order and passes each to
 * wordsOfPage, which takes a title, a short description and the page's distinct words.
 * helpIndexEntries turns those into one compact JSON array of pages per word. writeLexicon hashes
 * each key, spreads the keys over slots, and writes a header, the meta text, an offsets table and
 * the buckets in the byte order the caller asks for. The folder path always asks for
 * little-endian.
 */
#include "help/tools/LexiconWriter.h"

#include "help/helpPages.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace lexicon {

namespace {

// The key length is written in a single byte, so 255 is the most a key can hold.
constexpr qsizetype kMaximumKeyBytes = 255;
// The number of entries in a bucket is written in two bytes.
constexpr quint64 kMaximumBucketEntries = 65535;
// The meta text length is written in two bytes.
constexpr qsizetype kMaximumMetaBytes = 65535;
constexpr qsizetype kDescriptionLength = 160;

// Appends fixed-width unsigned numbers to a growing buffer in one byte order chosen at
// construction. Offsets that are not known yet are reserved with zeros and filled in later with
// patch.
class ByteWriter {
public:
    explicit ByteWriter(bool bigEndian) : bigEndian_(bigEndian) {}

    // Writes the low `bytes` bytes of value and drops any higher bits. For example, 0x0102 written
    // in two bytes gives 01 02 in big-endian order and 02 01 in little-endian order.
    void number(quint64 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (bigEndian_ ? bytes - 1 - i : i);
            data_ += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    // Writes the double's bit pattern as an 8-byte number, so doubles follow the same byte order
    // as the integers.
    void real(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        number(bits, 8);
    }
    void bytes(const QByteArray& bytes) { data_ += bytes; }
    // Overwrites four bytes that were already written at `at`. The caller must have reserved them
    // first, as writeLexicon does for the offsets table.
    void patch(qsizetype at, quint32 value)
    {
        for (int i = 0; i < 4; ++i) {
            const int shift = 8 * (bigEndian_ ? 3 - i : i);
            data_[at + i] = static_cast<char>((value >> shift) & 0xFF);
        }
    }
    qsizetype size() const { return data_.size(); }
    const QByteArray& data() const { return data_; }

private:
    bool bigEndian_;
    QByteArray data_;
};

// Words that would list every page.
const QSet<QString>& lexiconStopWords()
{
    // These are compared against lower-cased words, so the list itself must stay lower case.
    static const QSet<QString> words{
        "an",  "and",  "are", "as",   "at",   "be",   "by",   "for",  "from", "has",  "in",   "is",
        "it",  "its",  "of",  "on",   "or",   "that", "the",  "this", "to",   "was",  "with", "you",
        "your"};
    return words;
}

// Removes script and style blocks and comments, and replaces each tag with a space so that words
// on either side of a tag stay apart. It then decodes numeric entities and a few named ones, and
// collapses whitespace runs into single spaces.
QString lexiconPlainText(QString html)
{
    static const QRegularExpression hidden(QStringLiteral("<(script|style)\\b.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    html.remove(hidden);
    html.remove(comment);
    html.replace(tag, QStringLiteral(" "));
    QString text;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        text += html.mid(last, match.capturedStart() - last);
        bool ok = false;
        // An empty first capture means decimal and "x" means hex. Both "&#65;" and "&#x41;" become
        // "A". A code of 0, one above 0x10FFFF, or one that does not parse becomes a space.
        const uint code = match.captured(2).toUInt(&ok, match.captured(1).isEmpty() ? 10 : 16);
        text += ok && code > 0 && code <= 0x10FFFF ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1)
                                                   : QStringLiteral(" ");
        last = match.capturedEnd();
    }
    text += html.mid(last);
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // &amp; is decoded last so that "&amp;lt;" ends up as the text "&lt;" and not as "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.replace(space, QStringLiteral(" ")).trimmed();
}

// Returns capture group 1 of the first match, or an empty string when nothing matches. The match
// ignores case and lets dots span lines. The expression is compiled again on every call.
QString lexiconFirstMatch(const QString& html, const QString& pattern)
{
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption |
                                                     QRegularExpression::DotMatchesEverythingOption);
    return expression.match(html).captured(1);
}

// Text of up to 160 characters is returned unchanged. Longer text is cut at the last space at or
// before index 160, and an ellipsis is added. For example, 200 characters with the last space at
// 150 give 150 characters plus "…". If no space is found after the first character, the text is
// cut at exactly 160.
QString lexiconShortened(const QString& text)
{
    if (text.size() <= kDescriptionLength)
        return text;
    qsizetype cut = text.lastIndexOf(u' ', kDescriptionLength);
    if (cut <= 0)
        cut = kDescriptionLength;
    return text.left(cut) + QStringLiteral("\u2026");
}

}

// Keys arrive in std::map order, so the "first" key among case-folded duplicates is the one that
// sorts first. Keys that are empty or too long are skipped silently. A value that is too long
// fails the whole write.
QByteArray writeLexicon(const std::map<QString, QByteArray>& entries, KLLexiconReader::Meta meta, bool bigEndian,
                        QString& error)
{
    error.clear();
    struct Keyed {
        QByteArray key;
        QByteArray value;
        double hash;
    };
    // Keys as the reader hashes them; a later key equal to an earlier one in its stored
    // form would never be found, so the first one stays.
    std::vector<Keyed> keyed;
    QSet<QString> seen;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const auto& [key, value] : entries) {
        const QString lower = key.toLower();
        const QByteArray bytes = KLLexiconReader::keyBytesForHash(key);
        if (bytes.isEmpty() || bytes.size() > kMaximumKeyBytes || seen.contains(lower.toCaseFolded()))
            continue;
        // Each value length is written in four bytes.
        if (static_cast<quint64>(value.size()) > std::numeric_limits<quint32>::max()) {
            error = QStringLiteral("The value of \"%1\" is too long for the index.").arg(lower);
            return {};
        }
        seen.insert(lower.toCaseFolded());
        const double hash = KLLexiconReader::makeHash(bytes);
        // A non-finite hash is still stored, but it does not widen the range used for the slots.
        if (std::isfinite(hash)) {
            low = std::min(low, hash);
            high = std::max(high, hash);
        }
        keyed.push_back({lower.toUtf8(), value, hash});
    }
    // The slots spread the hashes evenly from the lowest to the highest, one slot per key.
    const double hashMin = std::isfinite(low) ? low : 0.0;
    // The scale maps the hash span onto n−1 slot widths. For example, three keys with hashes from
    // 10 to 30 give 2/20 = 0.1. With no keys, or with all hashes equal, high > low is false and
    // the scale is 0, so keyed.size() - 1 is never computed on an empty vector.
    const double hashScale = high > low ? static_cast<double>(keyed.size() - 1) / (high - low) : 0.0;
    // An ordered map, so buckets are written by ascending slot. Within a bucket, keys keep their
    // sorted entry order.
    std::map<qint64, std::vector<const Keyed*>> buckets;
    for (const Keyed& entry : keyed)
        buckets[KLLexiconReader::slotFor(entry.hash, hashMin, hashScale)].push_back(&entry);
    // The table runs up to the highest occupied slot. Slots that have no bucket keep offset 0.
    const quint64 slotCount = buckets.empty() ? 0 : static_cast<quint64>(buckets.rbegin()->first) + 1;
    for (const auto& [slot, members] : buckets) {
        if (members.size() > kMaximumBucketEntries) {
            error = QStringLiteral("Slot %1 holds more than %2 keys.").arg(slot).arg(kMaximumBucketEntries);
            return {};
        }
    }

    // Meta that is not an object is replaced by an empty object, and its content is lost.
    if (!meta.is_object())
        meta = KLLexiconReader::Meta::object();
    meta[KLLexiconReader::kSlotCountName] = slotCount;
    const QByteArray metaText = QByteArray::fromStdString(meta.dump());
    if (metaText.size() > kMaximumMetaBytes) {
        error = QStringLiteral("The meta text is longer than %1 bytes.").arg(kMaximumMetaBytes);
        return {};
    }

    // Layout: a 4-byte magic, the 2-byte version, the 2-byte meta length, the meta text, the
    // 4-byte count of kept keys, hashMin and hashScale as doubles, the offsets table, and then the
    // buckets. The magic is spelled in reverse for big-endian output.
    ByteWriter out(bigEndian);
    out.bytes(bigEndian ? QByteArrayLiteral("lexk") : QByteArrayLiteral("klex"));
    out.number(KLLexiconReader::kFormatVersionCurrent, 2);
    out.number(static_cast<quint64>(metaText.size()), 2);
    out.bytes(metaText);
    out.number(keyed.size(), 4);
    out.real(hashMin);
    out.real(hashScale);
    // Start of the offsets table: each slot gets four zero bytes now, and patch fills them in
    // below.
    const qsizetype table = out.size();
    for (quint64 slot = 0; slot < slotCount; ++slot)
        out.number(0, 4);
    for (const auto& [slot, members] : buckets) {
        // Offsets are 32-bit values. The size is checked only where a bucket starts.
        if (static_cast<quint64>(out.size()) > std::numeric_limits<quint32>::max()) {
            error = QStringLiteral("The index is larger than 4 GiB.");
            return {};
        }
        // The slot's entry receives the bucket's start position, counted from the beginning of the
        // data.
        out.patch(table + 4 * slot, static_cast<quint32>(out.size()));
        out.number(members.size(), 2);
        for (const Keyed* entry : members) {
            // Each entry is written as a 1-byte key length, the lower-cased UTF-8 key, a 4-byte
            // value length, and the value.
            out.number(static_cast<quint64>(entry->key.size()), 1);
            out.bytes(entry->key);
            out.number(static_cast<quint64>(entry->value.size()), 4);
            out.bytes(entry->value);
        }
    }
    return out.data();
}

// The title comes from <title>, or else the first <h1>, or else the file's complete base name
// ("guide/intro.page.html" gives "intro.page"). The description comes from a meta description
// whose content is in double quotes and follows the name, or else the first <p>. It is shortened
// before HTML preparation.
PageWords wordsOfPage(const QString& relativePath, const QString& html)
{
    PageWords page;
    page.hit.path = relativePath;
    QString title = lexiconPlainText(lexiconFirstMatch(html, QStringLiteral("<title[^>]*>(.*?)</title\\s*>")));
    if (title.isEmpty())
        title = lexiconPlainText(lexiconFirstMatch(html, QStringLiteral("<h1[^>]*>(.*?)</h1\\s*>")));
    if (title.isEmpty())
        title = QFileInfo(relativePath).completeBaseName();
    page.hit.title = help::textPreapreForHTML(title);
    QString description = lexiconPlainText(lexiconFirstMatch(
        html, QStringLiteral("<meta\\s+name\\s*=\\s*[\"']description[\"']\\s+content\\s*=\\s*\"([^\"]*)\"")));
    if (description.isEmpty())
        description = lexiconPlainText(lexiconFirstMatch(html, QStringLiteral("<p[^>]*>(.*?)</p\\s*>")));
    page.hit.description = help::textPreapreForHTML(lexiconShortened(description));

    QSet<QString> seen;
    QString word;
    // Lower-cases and ends the current word. Words shorter than two UTF-16 units, stop words, and
    // words already taken are dropped, so the list keeps the order of first appearance.
    const auto take = [&] {
        const QString lower = word.toLower();
        word.clear();
        if (lower.size() < 2 || lexiconStopWords().contains(lower) || seen.contains(lower))
            return;
        seen.insert(lower);
        page.words << lower;
    };
    // The title goes first, so its words lead the list even when the page text repeats them.
    const QString text = title + u' ' + lexiconPlainText(html);
    for (const QChar c : text) {
        // Any character that is not a letter, number or mark ends a word, so "e-mail" gives "mail"
        // and drops "e" as too short.
        if (c.isLetterOrNumber() || c.isMark())
            word += c;
        else
            take();
    }
    // Flushes the last word, since the text may end without a separator.
    take();
    return page;
}

// Each page appears in a word's array in the order the pages are passed in. Because a page lists
// each word once, a page never appears twice in one array.
std::map<QString, QByteArray> helpIndexEntries(const std::vector<PageWords>& pages)
{
    std::map<QString, QJsonArray> hits;
    for (const PageWords& page : pages) {
        const QJsonObject hit{{QStringLiteral("rPth"), page.hit.path},
                              {QStringLiteral("titl"), page.hit.title},
                              {QStringLiteral("desc"), page.hit.description}};
        for (const QString& word : page.words)
            hits[word].append(hit);
    }
    std::map<QString, QByteArray> entries;
    for (const auto& [word, list] : hits)
        entries[word] = QJsonDocument(list).toJson(QJsonDocument::Compact);
    return entries;
}

QByteArray lexiconForHelpFolder(const QString& contentFolder, QString& error)
{
    error.clear();
    const QDir content(contentFolder);
    if (!content.exists()) {
        error = QStringLiteral("No folder at \"%1\".").arg(contentFolder);
        return {};
    }
    QStringList files;
    QDirIterator it(contentFolder, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << content.relativeFilePath(it.next());
    // Sorting fixes the page order, so the same folder always produces the same index.
    files.sort();
    std::vector<PageWords> pages;
    for (const QString& relative : files) {
        QFile file(content.filePath(relative));
        // One unreadable page aborts the whole index.
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("Unable to read \"%1\": %2").arg(relative, file.errorString());
            return {};
        }
        pages.push_back(wordsOfPage(relative, QString::fromUtf8(file.readAll())));
    }
    const std::map<QString, QByteArray> entries = helpIndexEntries(pages);
    KLLexiconReader::Meta meta = KLLexiconReader::Meta::object();
    meta["generator"] = "klexwriter";
    meta["pages"] = pages.size();
    meta["words"] = entries.size();
    // A folder with no pages still gives a non-empty index that has zero keys.
    return writeLexicon(entries, meta, false, error);
}

}
