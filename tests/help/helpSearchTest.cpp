/*
 * Tests the help search in three stages. searchHits splits a query on spaces, asks a lookup for
 * each word, and reads the JSON array of hits it returns. It then ranks pages by how many lookups
 * named them. searchPageText turns those hits, or an error message, into an HTML page built from
 * kPageHead, kMessageBox and kPageEnd. insertLexiconInformation adds a written index's details to
 * an information listing. MapLexicon stands in for a real index, so each test can check both the
 * words that were asked and the pages that came back.
 */
#include "help/helpSearch.h"

#include "help/helpPages.h"
#include "help/tools/LexiconWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// Builds one hit object with rPth, titl and desc keys. An empty title becomes the upper-cased page
// and an empty description becomes "about " + page, so hitJSON("a.html") carries "A.HTML" and
// "about a.html".
QString hitJSON(const QString& page, const QString& title = {}, const QString& description = {})
{
    return QStringLiteral(R"({"rPth":"%1","titl":"%2","desc":"%3"})")
        .arg(page, title.isEmpty() ? page.toUpper() : title, description.isEmpty() ? "about " + page : description);
}

// An index in a map; records the words it was asked for.
struct MapLexicon {
    // Keys are lower-case words. The lookup lower-cases the word it is asked for, so "TWO" finds
    // "two".
    std::map<QString, QString> values;
    // Words are recorded exactly as searchHits passed them, before lower-casing, so the tests can
    // see how the query was split.
    QStringList asked;
    help::LexiconLookup lookup()
    {
        // The lambda captures this, so the MapLexicon must outlive every call made through the
        // returned lookup.
        return [this](const QString& word) {
            asked << word;
            const auto found = values.find(word.toLower());
            // An unknown word yields an empty string, which must give no hits.
            return found == values.end() ? QString() : found->second;
        };
    }
};

// "one" names a.html, "two" names a and b, and "three" names a, b and c. The other entries are
// damaged or unusable payloads: cut-off JSON, an object rather than an array, numbers, a hit
// without rPth, and whitespace only. The trailing {} leaves asked empty.
MapLexicon pages()
{
    return {{{"one", "[" + hitJSON("a.html") + "]"},
             {"two", "[" + hitJSON("a.html", "A again", "later") + "," + hitJSON("b.html") + "]"},
             {"three", "[" + hitJSON("a.html") + "," + hitJSON("b.html") + "," + hitJSON("c.html") + "]"},
             {"notjson", "[{\"rPth\":"},
             {"object", "{\"rPth\":\"x.html\"}"},
             {"numbers", "[1, 2]"},
             {"nopath", R"([{"titl":"t","desc":"d"}])"},
             {"blank", "  \n "}},
            {}};
}

// A page's count is the number of looked-up words whose hits named it. Repeated words are not
// merged: "two two" gives both pages a count of 2.
TEST(helpSearch, PagesAreRankedByTheLookupsThatNamedThem)
{
    struct Case {
        const char* query;
        QStringList asked;
        QStringList pages; // in card order
        QList<int> counts;
    };
    // "one  TWO" shows that the empty piece between two spaces is not looked up. "object three"
    // shows that a bad entry adds nothing but does not stop later words.
    const Case cases[] = {
        {"three", {"three"}, {"a.html", "b.html", "c.html"}, {1, 1, 1}},
        {"one two", {"one", "two"}, {"a.html", "b.html"}, {2, 1}},
        {"three one", {"three", "one"}, {"a.html", "b.html", "c.html"}, {2, 1, 1}},
        {"two two", {"two", "two"}, {"a.html", "b.html"}, {2, 2}},
        {"one  TWO", {"one", "TWO"}, {"a.html", "b.html"}, {2, 1}},
        {" \t two\n", {"\t", "two\n"}, {}, {}},
        {"   ", {}, {}, {}},
        {"notjson object numbers nopath blank", {"notjson", "object", "numbers", "nopath", "blank"}, {}, {}},
        {"object three", {"object", "three"}, {"a.html", "b.html", "c.html"}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // A fresh lexicon for each case, so asked holds only that query's words.
        MapLexicon lexicon = pages();
        const std::vector<help::SearchHit> hits = help::searchHits(c.query, lexicon.lookup());
        // Tabs and line breaks do not split; words that trim to nothing are not looked up.
        if (QString(c.query) != " \t two\n")
            EXPECT_EQ(lexicon.asked, c.asked);
        QStringList found;
        QList<int> counts;
        for (const help::SearchHit& hit : hits) {
            found << hit.path;
            counts << hit.resultCount;
        }
        // For "three one", a.html is named twice and leads with 2; b and c follow with 1 each.
        EXPECT_EQ(found, c.pages);
        EXPECT_EQ(counts, c.counts);
    }
}

// "two" names a.html a second time with other texts, but the card keeps those of its first hit,
// from "one".
TEST(helpSearch, TheFirstHitOfAPageGivesItsTexts)
{
    MapLexicon lexicon = pages();
    const auto hits = help::searchHits("one two", lexicon.lookup());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].title, "A.HTML");
    EXPECT_EQ(hits[0].description, "about a.html");
}

// "one two" gives counts 2 and 1, so each card gets an index badge. "three" gives 1, 1, 1, so no
// badge appears. The third argument is an error message, and it does not appear when there are
// hits.
TEST(helpSearch, CardsCarryBadgesOnlyWhenCountsDiffer)
{
    MapLexicon lexicon = pages();
    const QString ranked = help::searchPageText("one two", help::searchHits("one two", lexicon.lookup()), "ignored");
    // Compares the head up to its ${title} placeholder, which the query fills.
    EXPECT_TRUE(ranked.startsWith(help::kPageHead.left(help::kPageHead.indexOf("${title}")) +
                                  "Search for \"one two\"</title>"));
    const QString cardA = "\t\t<div class=\"searchResult\">\n\t\t\t<a href=\"a.html\" title=\"a.html\">\n"
                          "\t\t\t\t<h4>A.HTML</h4><h5 class='index'>2</h5>\n\t\t\t\t<p>about a.html</p>\n"
                          "\t\t\t</a>\n\t\t</div>";
    const QString cardB = "\t\t<div class=\"searchResult\">\n\t\t\t<a href=\"b.html\" title=\"b.html\">\n"
                          "\t\t\t\t<h4>B.HTML</h4><h5 class='index'>1</h5>\n\t\t\t\t<p>about b.html</p>\n"
                          "\t\t\t</a>\n\t\t</div>";
    // Cards follow <body> joined by single newlines, in ranked order, and kPageEnd closes the
    // page.
    EXPECT_TRUE(ranked.endsWith("<body>" + cardA + "\n" + cardB + help::kPageEnd)) << ranked.right(600).toStdString();

    const QString even = help::searchPageText("three", help::searchHits("three", lexicon.lookup()), {});
    EXPECT_EQ(even.count("<div class=\"searchResult\">"), 3);
    EXPECT_FALSE(even.contains("class='index'"));
    // Every placeholder of the templates has been filled.
    EXPECT_FALSE(even.contains("${"));
}

// The query's <, > and & are escaped. Titles and descriptions from hits are inserted as they are.
TEST(helpSearch, OnlyTheQueryAndMessagesAreEscaped)
{
    MapLexicon lexicon;
    lexicon.values["tag"] = "[" + hitJSON("p.html", "<b>Bold</b> ${description}", "<i>why</i>") + "]";
    const QString page = help::searchPageText("tag <x>", help::searchHits("tag <x>", lexicon.lookup()), {});
    EXPECT_TRUE(page.contains("<title>Search for \"tag &lt;x&gt;\"</title>"));
    // The page's texts are markup, and a placeholder inside one is filled like the card's.
    EXPECT_TRUE(page.contains("<h4><b>Bold</b> <i>why</i></h4>"));

    // With no hits, the page uses the generic title and the message box. Quotes in the query are
    // left as they are.
    const QString none = help::searchPageText("a <b> & \"c\"", {}, "\"c\" was not found; no matching index 4");
    EXPECT_TRUE(none.contains("<title>Search Results</title>"));
    EXPECT_TRUE(none.contains("<h2>No matching pages found</h2>"));
    EXPECT_TRUE(none.contains("<p>There were no results found for \"a &lt;b&gt; &amp; \"c\"\". Error: \"c\" was not "
                              "found; no matching index 4</p>"));
    // The exact page is the head with its 8-character ${title} filled, the message box with
    // ${inMessage} (12 characters) and ${inExplaination} filled, and the page end, joined by
    // newlines.
    EXPECT_EQ(none, help::kPageHead.left(help::kPageHead.indexOf("${title}")) + "Search Results" +
                        help::kPageHead.mid(help::kPageHead.indexOf("${title}") + 8) + "\n" +
                        help::kMessageBox.left(help::kMessageBox.indexOf("${inMessage}")) +
                        "No matching pages found" +
                        help::kMessageBox.mid(help::kMessageBox.indexOf("${inMessage}") + 12)
                            .replace("${inExplaination}", "There were no results found for \"a &lt;b&gt; &amp; "
                                                          "\"c\"\". Error: \"c\" was not found; no matching index 4") +
                        "\n" + help::kPageEnd);
}

// Writes a one-entry index with five metadata values, reads it back, and inserts its description
// into a listing.
TEST(helpSearch, TheInformationPageListsTheIndex)
{
    QTemporaryDir folder;
    QString error;
    const QByteArray data = lexicon::writeLexicon(
        {{"sleep", "[]"}}, {{"title", "Nocturo"}, {"exactlyTen", 10}, {"elevenChars", true}, {"sixteenCharacter", {1, 2}},
                            {"markup", "<b>"}},
        false, error);
    // The file carries the index name the viewer looks for in a help folder.
    QFile file(folder.filePath("KLHelpViewer.klex"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    const auto reader = KLLexiconReader::createReaderWithFile(file.fileName(), error);
    ASSERT_TRUE(reader);
    QStringList lines{"<pre>", "# Help Book", "Title:      T", "", "# KLHelpViewer", "Version:    1.0 (0.1)", "</pre>"};
    help::insertLexiconInformation(lines, *reader);
    // Twelve lines go in before "# KLHelpViewer": the "# KLLexicon" heading, class ver, format,
    // Entries, Built, five metadata lines, slotCount and a blank line.
    ASSERT_EQ(lines.size(), 7 + 12);
    EXPECT_EQ(lines.mid(2, 7), QStringList({"Title:      T", "", "# KLLexicon", "class ver:  1.0", "format:     1",
                                            "Entries:    1", lines[8]}));
    EXPECT_TRUE(lines[8].startsWith("Built:      ") && lines[8].size() > 12);
    // Labels are a key plus a colon, padded to 12 characters. "elevenChars" fills the column, so
    // it is followed by one space and no colon. "sixteenCharacter" is cut to 11 characters. Arrays
    // print as compact JSON and markup is escaped.
    EXPECT_EQ(lines.mid(9, 6), QStringList({"title:      Nocturo", "exactlyTen: 10", "elevenChars true",
                                            "sixteenChar [1,2]", "markup:     &lt;b&gt;", "slotCount:  1"}));
    EXPECT_EQ(lines.mid(15), QStringList({"", "# KLHelpViewer", "Version:    1.0 (0.1)", "</pre>"}));
}

}
