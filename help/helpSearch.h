#pragma once
// The help window's search, without widgets: each word of the query is looked up in the
// search index, the pages found are ranked by how many lookups named them, and the
// result (or a message that nothing matched) becomes a page of the window's template.
#include "help/KLLexiconReader.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace help {

// One page found: its path relative to the content folder, its title and description
// (HTML, put into the page as they are) and how many lookups named it.
struct SearchHit {
    QString path;
    QString title;
    QString description;
    int resultCount = 0;
};

// The value the index holds for a word; empty when it holds none.
using LexiconLookup = std::function<QString(const QString& word)>;

// The pages the query's words lead to, highest count first; pages with equal counts keep
// the order in which they were first found. The query is split at every blank; a word
// whose value is not a JSON array of objects with a text "rPth" finds nothing.
std::vector<SearchHit> searchHits(const QString& query, const LexiconLookup& lookup);

// The result page for the query, or the no-result page whose explanation ends with
// lastErrorMessage.
QString searchPageText(const QString& query, const std::vector<SearchHit>& hits, const QString& lastErrorMessage);

// Both for a reader: the page the search field shows.
QString searchPageText(const QString& query, KLLexiconReader& lexicon);

// The search page as the window's text view can show it: that view knows neither
// "unset" colours, floats nor the dark media query, so the cards' links take textColour
// (the window's text colour) and the count badges become inline labels beside the titles.
QString searchPageForTextView(const QString& page, const QString& textColour);

// The information page's lines on the search index: an empty line, "# KLLexicon", the
// class version, format, entry count, build time and one line per meta name. A meta text
// that is not a JSON object gives a line saying so.
QStringList lexiconInformationLines(KLLexiconReader& lexicon);
// Puts them in front of the viewer's section ("# KLHelpViewer" and the empty line before
// it), or at the end when the lines have no such section.
void insertLexiconInformation(QStringList& lines, KLLexiconReader& lexicon);

}
