/*
 * Turns a search query into a results page using a word lexicon whose values are JSON arrays of
 * page records with "rPth", "titl" and "desc" fields. searchHits merges the pages found for each
 * query word and ranks them by how many records named them. searchPageText renders them as result
 * cards or, when nothing matches, as a message box carrying the lexicon's last error.
 * searchPageForTextView rewrites that page for a plainer HTML text view, and the lexicon
 * information functions add a "# KLLexicon" section to the help information lines.
 */
#include "help/helpSearch.h"

#include "help/helpPages.h"
#include "kit/KIVHelpers.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace help {

namespace {

const QString kSearchLineEnd = QStringLiteral("\n");

// The hits a lexicon value lists, or none when the value is not a JSON array of objects
// that each name their page: a damaged index finds nothing rather than failing the search.
bool searchValueHits(const QString& value, QJsonArray& hits)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    hits = document.array();
    // hits is filled before this check, so the caller must go by the return value. One record
    // without a string "rPth" rejects the whole value.
    return std::all_of(hits.begin(), hits.end(), [](const QJsonValue& hit) {
        return hit.isObject() && hit.toObject().value(QStringLiteral("rPth")).isString();
    });
}

// Strings appear without JSON quotes and null as empty text. Any other value is shown as compact
// JSON, with invalid UTF-8 replaced.
QString searchMetaValueText(const KLLexiconReader::Meta& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace));
}

}

std::vector<SearchHit> searchHits(const QString& query, const LexiconLookup& lookup)
{
    std::vector<SearchHit> found;
    QHash<QString, size_t> byPath;
    // Words are split on single spaces, so runs of spaces produce empty words; these are skipped,
    // as are words the lexicon maps to blank text.
    for (const QString& word : query.split(u' ')) {
        if (word.trimmed().isEmpty())
            continue;
        const QString value = lookup(word);
        if (value.trimmed().isEmpty())
            continue;
        QJsonArray hits;
        if (!searchValueHits(value, hits))
            continue;
        for (const QJsonValue& entry : hits) {
            const QJsonObject hit = entry.toObject();
            const QString path = hit.value(QStringLiteral("rPth")).toString();
            // byPath maps a page path to its index in found. A page met again only raises its
            // count and keeps its first title and description.
            auto at = byPath.find(path);
            if (at == byPath.end()) {
                at = byPath.insert(path, found.size());
                found.push_back({path, hit.value(QStringLiteral("titl")).toString(),
                                 hit.value(QStringLiteral("desc")).toString(), 0});
            }
            ++found[*at].resultCount;
        }
    }
    // The stable sort keeps first-seen order among equal counts. For "print page", where "print"
    // lists a and b and "page" lists b, b (count 2) comes before a (count 1).
    std::stable_sort(found.begin(), found.end(),
                     [](const SearchHit& a, const SearchHit& b) { return a.resultCount > b.resultCount; });
    return found;
}

QString searchPageText(const QString& query, const std::vector<SearchHit>& hits, const QString& lastErrorMessage)
{
    if (hits.empty()) {
        const QString page = kPageHead + kSearchLineEnd + kMessageBox + kSearchLineEnd + kPageEnd;
        return KIV::replaceMultiple(
            page, {{QStringLiteral("${title}"), textPreapreForHTML(QStringLiteral("Search Results"))},
                   {QStringLiteral("${inMessage}"), textPreapreForHTML(QStringLiteral("No matching pages found"))},
                   {QStringLiteral("${inExplaination}"),
                    textPreapreForHTML(QStringLiteral("There were no results found for \"") + query +
                                       QStringLiteral("\". Error: ") + lastErrorMessage)}});
    }
    QList<int> counts;
    for (const SearchHit& hit : hits)
        if (!counts.contains(hit.resultCount))
            counts << hit.resultCount;
    // Badges show only when the hits have at least two different counts; when every page matched
    // equally, no card gets one.
    const bool badges = counts.size() > 1;
    QStringList cards;
    for (const SearchHit& hit : hits) {
        const QString badge = badges ? QStringLiteral("<h5 class='index'>") + QString::number(hit.resultCount) +
                                           QStringLiteral("</h5>")
                                     : QString();
        // The page's own texts go in as they are: titles and descriptions are HTML.
        cards << KIV::replaceMultiple(kResultCard, {{QStringLiteral("${url}"), hit.path},
                                                    {QStringLiteral("${pageName}"), hit.title},
                                                    {QStringLiteral("${description}"), hit.description},
                                                    {QStringLiteral("${relevancy}"), badge}});
    }
    QString head = kPageHead;
    const QString title = QStringLiteral("${title}");
    // The title becomes the escaped text Search for "query"; only the first ${title} in the head
    // is replaced.
    head.replace(head.indexOf(title), title.size(),
                 textPreapreForHTML(QStringLiteral("Search for \"") + query + QStringLiteral("\"")));
    return head + cards.join(kSearchLineEnd) + kPageEnd;
}

QString searchPageText(const QString& query, KLLexiconReader& lexicon)
{
    const std::vector<SearchHit> hits = searchHits(query, [&lexicon](const QString& word) { return lexicon.value(word); });
    return searchPageText(query, hits, lexicon.lastErrorMessage());
}

QString searchPageForTextView(const QString& page, const QString& textColour)
{
    // Moves the count badge into the heading as an inline span: "</h4><h5 class='index'>3</h5>"
    // becomes a blue span holding 3, placed just before "</h4>".
    static const QRegularExpression badge(QStringLiteral("</h4><h5 class='index'>(\\d+)</h5>"));
    QString shown = page;
    shown.replace(badge, QStringLiteral("&nbsp;&nbsp;<span style='background-color: #0085ff; color: #ffffff; "
                                        "font-weight: bold'>&nbsp;\\1&nbsp;</span></h4>"));
    const QString headEnd = QStringLiteral("\t</head>");
    const qsizetype at = shown.indexOf(headEnd);
    // The link-colour rule goes just before "\t</head>", after the template's own styles, and is
    // skipped when that text is absent.
    if (at >= 0)
        shown.insert(at, QStringLiteral("\t\t<style type=\"text/css\">div.searchResult a, div.searchResult a:link { color: ") +
                             textColour + QStringLiteral(" !important } .searchResult h4 { margin-top: 12px }</style>\n"));
    return shown;
}

QStringList lexiconInformationLines(KLLexiconReader& lexicon)
{
    QStringList lines{QString(), QStringLiteral("# KLLexicon"), QStringLiteral("class ver:  1.0"),
                      QStringLiteral("format:     ") + QString::number(lexicon.dataFormatVersion()),
                      QStringLiteral("Entries:    ") + QString::number(lexicon.entryCount())};
    const QDateTime built = QFileInfo(lexicon.folderItemValue()).lastModified();
    lines << QStringLiteral("Built:      ") +
                 (built.isValid() ? QLocale().toString(built, QLocale::ShortFormat) : QString());
    // Names and values come from the index file: shown as text, not as markup.
    try {
        if (const auto meta = lexicon.metaValue()) {
            for (const auto& [name, value] : meta->items()) {
                // Labels are padded or cut to 11 characters and then followed by a space, so
                // values start in column 13, like the "Entries:    " line. "tool" gives "tool:
                // ". Names longer than 10 characters lose their colon and tail.
                const QString label = (QString::fromStdString(name) + QStringLiteral(":            ")).left(11);
                lines << textPreapreForHTML(label + u' ' + searchMetaValueText(value));
            }
        }
    } catch (const KLLexiconReader::JSONException& error) {
        // A JSON error while reading the meta values ends the meta list with one line holding the
        // error's message.
        lines << textPreapreForHTML(QStringLiteral("meta:       ") + QString::fromUtf8(error.what()));
    }
    return lines;
}

void insertLexiconInformation(QStringList& lines, KLLexiconReader& lexicon)
{
    const QStringList section = lexiconInformationLines(lexicon);
    // The section goes before the "# KLHelpViewer" heading and the blank line above it, so the
    // section's own leading blank line separates it from the book section. Without that heading,
    // the section is appended at the end.
    qsizetype at = lines.indexOf(QStringLiteral("# KLHelpViewer"));
    if (at > 0 && lines.at(at - 1).isEmpty())
        --at;
    if (at < 0)
        at = lines.size();
    for (qsizetype i = 0; i < section.size(); ++i)
        lines.insert(at + i, section.at(i));
}

}
