/*
 * Checks that lexicon::writeLexicon output can be read back by KLLexiconReader, that
 * lexicon::wordsOfPage pulls a title, a description and search words out of HTML, and that
 * lexicon::lexiconForHelpFolder indexes a fixture help book. The first test writes one key map in
 * both byte orders, then looks up every stored key in its own case and in capitals, the rejected
 * keys, and many absent ones. The other tests cover an empty map, one page's text and a whole
 * folder.
 */
#include "help/tools/LexiconWriter.h"

#include "helpBookFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(LexiconWriter, EveryKeyWrittenIsReadBackInBothByteOrders)
{
    // Holds exactly the keys the reader must return: 3000 numbered words plus the edge cases added
    // below.
    std::map<QString, QByteArray> entries;
    for (int i = 0; i < 3000; ++i)
        entries[QStringLiteral("word%1").arg(i)] = QByteArray::number(i);
    // Keys past the Base64 line break, at the length limit, in capitals and beyond ASCII.
    entries[QString(40, u'k')] = "forty";
    entries[QString(120, u'l')] = "long";
    entries[QString(255, u'm')] = "limit";
    entries[QStringLiteral("Schlafzustände")] = "umlaut";
    entries[QStringLiteral("empty")] = "";
    // These two keys go to the writer but must be dropped: one is a character over the 255 limit,
    // the other is empty.
    const std::map<QString, QByteArray> left_out{{QString(256, u'n'), "too long"}, {QString(), "no key"}};
    std::map<QString, QByteArray> all = entries;
    all.insert(left_out.begin(), left_out.end());

    // Runs the same checks for little-endian output (false) and big-endian output (true).
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        QString error;
        const QByteArray data = lexicon::writeLexicon(all, {{"title", "test"}}, bigEndian, error);
        ASSERT_FALSE(data.isEmpty()) << error.toStdString();
        const auto reader = KLLexiconReader::createReaderWithMemoryBlock(data, error);
        ASSERT_TRUE(reader) << error.toStdString();
        // The reader reports the byte order it found, which must be the opposite of the bigEndian
        // flag.
        EXPECT_EQ(reader->littleEndian(), !bigEndian);
        EXPECT_EQ(reader->dataFormatVersion(), 1);
        // entries excludes left_out, so this equality proves the two rejected keys were not
        // stored.
        EXPECT_EQ(reader->entryCount(), entries.size());
        const auto meta = reader->metaValue();
        ASSERT_TRUE(meta);
        EXPECT_EQ((*meta)["title"], "test");
        ASSERT_TRUE(reader->slotCount());
        // The writer adds its own slotCount to the meta object, and it must match the slot count
        // the reader finds in the table.
        EXPECT_EQ((*meta)["slotCount"], *reader->slotCount());
        for (const auto& [key, value] : entries) {
            // Looking up the upper-cased key must give the same value, so the stored lookup
            // ignores case.
            EXPECT_EQ(reader->value(key.toUpper()), QString::fromUtf8(value)) << key.left(20).toStdString();
            EXPECT_EQ(reader->value(key), QString::fromUtf8(value)) << key.left(20).toStdString();
        }
        for (const auto& [key, value] : left_out)
            EXPECT_EQ(reader->value(key), "");
        // Queries that hash below and above every key stay inside the table.
        for (int i = 0; i < 500; ++i)
            EXPECT_EQ(reader->value(QStringLiteral("absent%1").arg(i)), "");
    }
}

TEST(LexiconWriter, AnEmptyIndexFindsNothing)
{
    QString error;
    // An empty map with no meta values still gives a block the reader accepts.
    const QByteArray data = lexicon::writeLexicon({}, {}, false, error);
    const auto reader = KLLexiconReader::createReaderWithMemoryBlock(data, error);
    ASSERT_TRUE(reader) << error.toStdString();
    EXPECT_EQ(reader->entryCount(), 0u);
    EXPECT_EQ(reader->value("sleep"), "");
    // A failed lookup leaves this exact message for the caller.
    EXPECT_EQ(reader->lastErrorMessage(), "\"sleep\" was not found; no matching index 0");
}

TEST(LexiconWriter, APageGivesItsTitleDescriptionAndWords)
{
    // In the expected words, style and script text are left out, and repeats in any case count
    // once, kept in first-seen order; "the" and "at" are not among them.
    const lexicon::PageWords page = lexicon::wordsOfPage(
        "guide/page.html",
        "<html><head><title>Sleep &amp; Wake</title><style>p { color: red }</style></head><body>"
        "<h1>Ignored heading</h1><p>The <b>battery</b> drains &lt;fast&gt; at&#160;night.</p>"
        "<script>var hidden = 1;</script><p>Second paragraph: Battery, BATTERY.</p></body></html>");
    EXPECT_EQ(page.hit.path, "guide/page.html");
    EXPECT_EQ(page.hit.title, "Sleep &amp; Wake");
    // The description comes from the first paragraph with its tags stripped and &#160; turned into
    // a space, while &lt; and &gt; stay as written.
    EXPECT_EQ(page.hit.description, "The battery drains &lt;fast&gt; at night.");
    EXPECT_EQ(page.words, QStringList({"sleep", "wake", "ignored", "heading", "battery", "drains", "fast", "night",
                                       "second", "paragraph"}));

    // With no <title>, the title comes from the h1. The meta description is used instead of body
    // text, and the 300 x's are not part of it.
    const lexicon::PageWords described = lexicon::wordsOfPage(
        "b.html", "<meta name=\"description\" content=\"Short &amp; sweet\"><h1>Heading Only</h1>" +
                      QString(300, u'x'));
    EXPECT_EQ(described.hit.title, "Heading Only");
    EXPECT_EQ(described.hit.description, "Short &amp; sweet");
}

TEST(LexiconWriter, AHelpFolderIsIndexedByItsPages)
{
    helpBookFixture book;
    QString error;
    const QByteArray data = lexicon::lexiconForHelpFolder(book.content(), error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    const auto reader = KLLexiconReader::createReaderWithMemoryBlock(data, error);
    ASSERT_TRUE(reader);
    // A value is a JSON array of hits, each with "rPth" and "titl". The capitalised query shows
    // that the folder index also ignores case.
    const QJsonArray guide = QJsonDocument::fromJson(reader->value("Guide").toUtf8()).array();
    ASSERT_EQ(guide.size(), 2); // the start page links to it by that word
    // Expected hit order: the page titled Guide first, then the start page that only links to it.
    EXPECT_EQ(guide[0].toObject()["rPth"], "guide/page.html");
    EXPECT_EQ(guide[0].toObject()["titl"], "Guide");
    EXPECT_EQ(guide[1].toObject()["rPth"], "index.html");
    EXPECT_EQ((*reader->metaValue())["pages"], 2);

    // A folder that does not exist gives empty data and sets error.
    EXPECT_TRUE(lexicon::lexiconForHelpFolder(book.path("no such folder"), error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

}
