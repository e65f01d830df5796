/*
 * Tests KLLexiconReader against index data that HandMadeLexicon writes byte by byte. The data
 * holds 4 magic bytes, a version, the meta length and meta text, the entry count, and the doubles
 * hashMin and hashScale. A table of 4-byte bucket offsets follows, one per slot, and then the
 * buckets of key/value pairs; every number uses the chosen byte order. The tests cover makeHash
 * and slotFor, both byte orders and the accepted versions, lookup without regard to case and its
 * error messages, lazy parsing of the meta, the three factories, and damaged data, including every
 * truncation and every single flipped byte.
 */
#include "help/KLLexiconReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Index data laid out by hand, independent of the index writer: with hashMin 0 and
// hashScale 1 a key's slot is the whole part of its hash (0 to 22), so the table has 23
// slotTotal and every key lands where the reader will look.
struct HandMadeLexicon {
    // Any four bytes open, as the byte-order test shows. The reader's littleEndian() must match
    // bigEndian whatever the magic bytes are.
    QByteArray magic = "lexk";
    bool bigEndian = true;
    quint16 version = 1;
    QByteArray meta = R"({"name":"hand made"})";
    double hashMin = 19;
    double hashScale = 50;
    // The number of table entries written. data() leaves out any entry whose slot is not below
    // this count.
    int slotTotal = 200;
    // Written exactly as given, not counted from entries. threeWords sets it to match.
    quint32 entryCount = 0;
    std::vector<std::pair<QByteArray, QByteArray>> entries; // in bucket order

    // Places each key with the reader's own makeHash and slotFor on the lower-cased key, so test
    // and reader agree on where keys sit.
    int slotOf(const QByteArray& key) const
    {
        return static_cast<int>(KLLexiconReader::slotFor(KLLexiconReader::makeHash(key.toLower()), hashMin, hashScale));
    }

    QByteArray data() const
    {
        QByteArray out = magic;
        // Writes the low bytes of value, most significant first when bigEndian and least
        // significant first otherwise. For example, 3 in 4 big-endian bytes becomes 00 00 00 03.
        const auto number = [&](quint64 value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out += static_cast<char>((value >> (8 * (bigEndian ? bytes - 1 - i : i))) & 0xFF);
        };
        // The double's bits are copied into an integer so they can be written in the chosen byte
        // order.
        const auto real = [&](double value) {
            quint64 bits = 0;
            std::memcpy(&bits, &value, 8);
            number(bits, 8);
        };
        // The magic (4 bytes), version (2) and meta length (2) put the meta at offset 8. The count
        // (4) and two doubles (16) follow it, so the table starts at 28 plus the meta length.
        number(version, 2);
        number(static_cast<quint64>(meta.size()), 2);
        out += meta;
        number(entryCount, 4);
        real(hashMin);
        real(hashScale);
        const qsizetype table = out.size();
        // The table starts all zero. A slot without a bucket keeps the zero, and a lookup there
        // fails with the "no matching index" message tested below.
        out += QByteArray(4 * slotTotal, '\0');
        for (int slot = 0; slot < slotTotal; ++slot) {
            std::vector<std::pair<QByteArray, QByteArray>> bucket;
            for (const auto& entry : entries)
                if (slotOf(entry.first) == slot)
                    bucket.push_back(entry);
            if (bucket.empty())
                continue;
            // A bucket's offset is its position from the start of the data. It is patched into its
            // slot's table entry in the chosen byte order.
            const quint32 offset = static_cast<quint32>(out.size());
            for (int i = 0; i < 4; ++i)
                out[table + 4 * slot + i] = static_cast<char>((offset >> (8 * (bigEndian ? 3 - i : i))) & 0xFF);
            // A bucket holds a 2-byte entry count, then for each entry a 1-byte key length, the
            // key, a 4-byte value length and the value.
            number(bucket.size(), 2);
            for (const auto& [key, value] : bucket) {
                number(static_cast<quint64>(key.size()), 1);
                out += key;
                number(static_cast<quint64>(value.size()), 4);
                out += value;
            }
        }
        return out;
    }
};

HandMadeLexicon threeWords()
{
    HandMadeLexicon lexicon;
    lexicon.entryCount = 3;
    lexicon.entries = {{"sleep", "[sleep]"}, {"wake", "[wake]"}, {"battery", "[battery]"}};
    return lexicon;
}

KLLexiconReader::Ref readerOf(const QByteArray& data)
{
    QString error;
    // Uses EXPECT, since gtest's ASSERT cannot be used in a function that returns a value. Callers
    // ASSERT on the reader they get back.
    KLLexiconReader::Ref reader = KLLexiconReader::createReaderWithMemoryBlock(data, error);
    EXPECT_TRUE(reader) << error.toStdString();
    return reader;
}

TEST(KLLexiconReader, HashesAsTheFormatFixes)
{
    struct Case {
        QByteArray data;
        double hash;
    };
    // Keys of 40 bytes or more reach the 76-character line break of the Base64 forms:
    // a line feed between lines, none after the last.
    const Case cases[] = {
        {"abc", 21.55282205822717},
        {"sleep", std::log(2377826491.0)},
        {QByteArray(40, 'x'), std::log(1440784752.0)},
        {QByteArray(60, 'y'), std::log(2855331204.0)},
        {QStringLiteral("schlafzustände").toUtf8(), std::log(975210095.0)},
        {{}, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.left(20).toStdString());
        EXPECT_DOUBLE_EQ(KLLexiconReader::makeHash(c.data), c.hash);
    }
    // Lower-cases non-ASCII letters too, then gives the text's UTF-8 bytes.
    EXPECT_EQ(KLLexiconReader::keyBytesForHash(QStringLiteral("SchlafZUSTÄNDE")), QStringLiteral("schlafzustände").toUtf8());
}

TEST(KLLexiconReader, SlotsDropTheFractionAndNeverGoBelowZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double hash, hashMin, hashScale;
        qint64 slot;
    };
    // The slot is the whole part of (hash − hashMin) × hashScale: 21.5 with hashMin 20 and
    // hashScale 2 gives 1.5 × 2 = 3. A negative result, an infinite or NaN result (including
    // infinity × 0), and a value too large for qint64, such as 1e30, all give 0. 9.2e18 still
    // fits.
    const Case cases[] = {{2.9, 0, 1, 2},       {-0.5, 0, 1, 0}, {21.5, 20, 2, 3}, {infinity, 0, 1, 0},
                          {5, 0, nan, 0},       {1e30, 0, 1, 0}, {5, 10, 1, 0},    {9.2e18, 0, 1, 9200000000000000000},
                          {infinity, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hash);
        EXPECT_EQ(KLLexiconReader::slotFor(c.hash, c.hashMin, c.hashScale), c.slot);
    }
}

TEST(KLLexiconReader, ReadsBothByteOrdersAndTheKnownVersions)
{
    struct Case {
        const char* name;
        QByteArray magic;
        bool bigEndian;
        quint16 version;
        QString error; // empty: opens
    };
    // Any magic opens, and versions 0 and 1 are read. A newer version fails with a message naming
    // both numbers. 513 is 0x0201, so it is reported as 513 only when the little-endian order is
    // honoured.
    const Case cases[] = {
        {"lexk", "lexk", true, 1, {}},
        {"LEXK", "LEXK", true, 1, {}},
        {"LeXk", "LeXk", true, 0, {}},
        {"klex", "klex", false, 1, {}},
        {"binary magic", QByteArray("\x00\xff\x10\x80", 4), false, 0, {}},
        {"version 2", "lexk", true, 2,
         "The data is using a newer format (2) that what the KLLexiconReader understands (1)."},
        {"version 513 little-endian", "klex", false, 513,
         "The data is using a newer format (513) that what the KLLexiconReader understands (1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandMadeLexicon lexicon = threeWords();
        lexicon.magic = c.magic;
        lexicon.bigEndian = c.bigEndian;
        lexicon.version = c.version;
        // Starts with left-over text, to show that a successful open empties the error.
        QString error = QStringLiteral("left over");
        const auto reader = KLLexiconReader::createReaderWithMemoryBlock(lexicon.data(), error);
        EXPECT_EQ(error, c.error);
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(reader);
            continue;
        }
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->littleEndian(), !c.bigEndian);
        EXPECT_EQ(reader->dataFormatVersion(), c.version);
        EXPECT_EQ(reader->entryCount(), 3u);
        // The 28 fixed header bytes plus the meta's length.
        EXPECT_EQ(reader->indiciesStart(), 28u + lexicon.meta.size());
        EXPECT_EQ(reader->value("wake"), "[wake]");
        EXPECT_EQ(reader->value("Battery"), "[battery]");
        EXPECT_EQ(reader->metaValue().value()["name"], "hand made");
    }
}

TEST(KLLexiconReader, LooksKeysUpWithoutRegardToCase)
{
    HandMadeLexicon lexicon = threeWords();
    // Two entries under one key in one bucket: the first one counts.
    lexicon.entries.push_back({"Sleep", "[second]"});
    // The empty key hashes to infinity, so it is stored in slot 0.
    lexicon.entries.push_back({"", "[empty key]"});
    const auto reader = readerOf(lexicon.data());
    ASSERT_TRUE(reader);
    for (const char* query : {"sleep", "Sleep", "SLEEP"})
        EXPECT_EQ(reader->value(query), "[sleep]") << query;
    // A successful lookup on a fresh reader leaves no error message.
    EXPECT_TRUE(reader->lastErrorMessage().isEmpty());

    // A slot with no bucket, a bucket without the key, and an empty key.
    const QByteArray absent = [&] {
        // Tries "absent0", "absent1" and so on for a key whose slot holds no bucket. That slot
        // must differ from each word's slot and from slot 0, which holds the empty key. An empty
        // result, if none turns up, is caught by the ASSERT.
        for (int i = 0; i < 10000; ++i) {
            const QByteArray candidate = "absent" + QByteArray::number(i);
            const int slot = lexicon.slotOf(candidate);
            if (slot != lexicon.slotOf("sleep") && slot != lexicon.slotOf("wake") &&
                slot != lexicon.slotOf("battery") && slot != 0)
                return candidate;
        }
        return QByteArray();
    }();
    ASSERT_FALSE(absent.isEmpty());
    EXPECT_EQ(reader->value(absent), "");
    // A lookup in an empty slot reports the slot number it reached.
    EXPECT_EQ(reader->lastErrorMessage(), '"' + absent + "\" was not found; no matching index " +
                                              QByteArray::number(lexicon.slotOf(absent)));
    // With hashScale 0 every key shares slot 0: a miss there scans the whole bucket.
    HandMadeLexicon oneBucket = threeWords();
    // A scale of 0 makes (hash − hashMin) × 0 zero for every key, so all three words share one
    // bucket in slot 0.
    oneBucket.hashScale = 0;
    const auto shared = readerOf(oneBucket.data());
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->value("WAKE"), "[wake]");
    EXPECT_EQ(shared->value("Absent"), "");
    EXPECT_EQ(shared->lastErrorMessage(), "\"Absent\" was not found in the lexicon: no matching entry");
    // A successful lookup leaves the last failure's message.
    EXPECT_EQ(shared->value("battery"), "[battery]");
    EXPECT_EQ(shared->lastErrorMessage(), "\"Absent\" was not found in the lexicon: no matching entry");
    // An entry is stored under the empty key, yet querying "" still returns nothing and the "no
    // matching entry" message.
    EXPECT_EQ(reader->value(""), "");
    EXPECT_EQ(reader->lastErrorMessage(), "\"\" was not found in the lexicon: no matching entry");
}

TEST(KLLexiconReader, AnEmptyMetaPutsTheCountAtEight)
{
    HandMadeLexicon lexicon = threeWords();
    lexicon.meta.clear();
    lexicon.bigEndian = false;
    lexicon.magic = "abcd";
    const QByteArray data = lexicon.data();
    // With no meta, the count sits right after the 8 header bytes.
    EXPECT_EQ(qFromLittleEndian<quint32>(data.constData() + 8), 3u);
    const auto reader = readerOf(data);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->entryCount(), 3u);
    EXPECT_EQ(reader->indiciesStart(), 28u);
    EXPECT_FALSE(reader->metaValue().has_value());
    // Without a meta there is neither a meta value nor a slotCount.
    EXPECT_FALSE(reader->slotCount().has_value());
    EXPECT_EQ(reader->value("sleep"), "[sleep]");
}

TEST(KLLexiconReader, AMetaTextThatIsNotAnObjectRaisesOnlyWhenAskedFor)
{
    // The deeply nested text is tried alongside text that is not JSON and a JSON array that is not
    // an object.
    const QByteArray deep = "{\"a\":" + QByteArray(30000, '[') + QByteArray(30000, ']') + "}";
    for (const QByteArray& meta : {QByteArray("{not json"), QByteArray("[1, 2]"), deep}) {
        SCOPED_TRACE(meta.left(20).toStdString());
        HandMadeLexicon lexicon = threeWords();
        lexicon.meta = meta;
        const auto reader = readerOf(lexicon.data());
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->value("sleep"), "[sleep]");
        // Lookups still work; the bad meta raises JSONException only when metaValue() is called.
        EXPECT_THROW(reader->metaValue(), KLLexiconReader::JSONException);
    }
}

TEST(KLLexiconReader, FactoriesSayWhyAndEmptyTheErrorText)
{
    QTemporaryDir folder;
    HandMadeLexicon lexicon = threeWords();
    const QString good = folder.filePath("KLHelpViewer.klex");
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lexicon.data());
    file.close();
    QFile locked(folder.filePath("locked.klex"));
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.write(lexicon.data());
    locked.close();
    // Removes every permission so that opening the file for reading fails.
    locked.setPermissions({});
    // If the file still opens, the process ignores file permissions, and the locked case is left
    // out.
    const bool runningAsRoot = QFile(locked.fileName()).open(QIODevice::ReadOnly);

    struct Case {
        QString path;
        QString error;
    };
    // An empty path, a missing file, a directory and an unreadable file each give their own error
    // text. The codes are the ones the reader reports for the directory and the locked file.
    std::vector<Case> cases = {{good, {}},
                               {{}, "No file"},
                               {folder.filePath("missing.klex"), "File doesn't exist"},
                               {folder.path(), "Unable to open the file, error code: 21"}};
    if (!runningAsRoot)
        cases.push_back({locked.fileName(), "Unable to open the file, error code: 13"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString error = QStringLiteral("left over");
        const auto reader = KLLexiconReader::createReaderWithFile(c.path, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(bool(reader), c.error.isEmpty());
        if (reader) {
            // folderItemValue holds the path the reader was made from.
            EXPECT_EQ(reader->folderItemValue(), good);
            EXPECT_EQ(reader->value("sleep"), "[sleep]");
        }
    }
}

TEST(KLLexiconReader, AStreamHandedInStaysOpenAfterTheReader)
{
    // The reader shares ownership of the buffer. Once the reader is destroyed, the buffer must
    // still be open.
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(threeWords().data());
    ASSERT_TRUE(buffer->open(QIODevice::ReadOnly));
    QString error;
    {
        const auto reader = KLLexiconReader::createReaderWithBinaryStream(buffer, error);
        ASSERT_TRUE(reader);
        // A reader made from a stream has no path.
        EXPECT_TRUE(reader->folderItemValue().isEmpty());
        EXPECT_EQ(reader->value("wake"), "[wake]");
    }
    EXPECT_TRUE(buffer->isOpen());

    // A closed stream is no data.
    buffer->close();
    EXPECT_FALSE(KLLexiconReader::createReaderWithBinaryStream(buffer, error));
    EXPECT_FALSE(error.isEmpty());
}

// Damaged data: every read is held to the data's length, so a damaged index is refused at
// opening or answers "not found"; none of these reads past the end (the fuzz target and
// the sanitizers watch the same).
TEST(KLLexiconReader, DamagedDataIsRefusedOrFindsNothing)
{
    const HandMadeLexicon base = threeWords();
    const QByteArray good = base.data();
    // The table's offset, computed as in data(): 28 plus the meta's length.
    const qsizetype table = 28 + base.meta.size();
    // slotEntry gives the byte position of a key's table entry, and bucketOf reads that entry
    // big-endian, the byte order of base.
    const auto slotEntry = [&](const QByteArray& key) { return table + 4 * base.slotOf(key); };
    const auto bucketOf = [&](const QByteArray& key) {
        return static_cast<qsizetype>(qFromBigEndian<quint32>(good.constData() + slotEntry(key)));
    };
    const auto put32 = [](QByteArray& data, qsizetype at, quint32 value) {
        qToBigEndian<quint32>(value, data.data() + at);
    };
    struct Case {
        const char* name;
        std::function<QByteArray()> data;
        bool opens;
        QString sleep; // the value read for "sleep"
    };
    // A cut before the table refuses to open. A cut inside the table or a bucket opens, but the
    // lookup of "sleep" finds nothing.
    const Case cases[] = {
        {"cut inside the magic", [&] { return good.left(3); }, false, {}},
        {"cut inside the meta", [&] { return good.left(20); }, false, {}},
        {"cut inside hashScale", [&] { return good.left(table - 1); }, false, {}},
        {"cut inside the table", [&] { return good.left(slotEntry("sleep") + 2); }, true, {}},
        {"cut inside the bucket", [&] { return good.left(bucketOf("sleep") + 5); }, true, {}},
        {"meta longer than the data",
         [&] {
             QByteArray data = good;
             // Byte 6 is the high byte of the big-endian meta length at bytes 6–7, so the length
             // becomes at least 0xFF00, past the end of the data.
             data[6] = char(0xFF);
             return data;
         },
         false, {}},
        {"bucket offset past the end",
         [&] {
             QByteArray data = good;
             // An offset near 4 GiB, well past the end of the data; the reader must not follow it.
             put32(data, slotEntry("sleep"), 0xFFFFFFF0u);
             return data;
         },
         true, {}},
        {"bucket count past the entries",
         [&] {
             QByteArray data = good;
             // A count of 0xFFFF is more entries than the bucket holds, yet "sleep" is still found
             // among the entries actually present.
             data[bucketOf("sleep")] = char(0xFF);
             data[bucketOf("sleep") + 1] = char(0xFF);
             return data;
         },
         true, "[sleep]"},
        {"value length of 4 GiB",
         [&] {
             QByteArray data = good;
             // Starts after the bucket's 2-byte count and skips each entry (key length, key, value
             // length, value) until it reaches the key "sleep". It then writes 0xFFFFFFFF over
             // that entry's value length, which sits 1 + 5 bytes past the entry's start.
             qsizetype at = bucketOf("sleep") + 2;
             while (data.mid(at + 1, int(uchar(data[at]))) != "sleep")
                 at += 1 + uchar(data[at]) + 4 + qFromBigEndian<quint32>(data.constData() + at + 1 + uchar(data[at]));
             put32(data, at + 1 + 5, 0xFFFFFFFFu);
             return data;
         },
         true, {}},
        {"hashScale not a number",
         [&] {
             QByteArray data = good;
             const double nan = std::numeric_limits<double>::quiet_NaN();
             quint64 bits = 0;
             std::memcpy(&bits, &nan, 8);
             // hashScale is the last 8 bytes before the table. slotFor maps a NaN scale to slot 0,
             // and the lookup of "sleep" then comes back empty.
             qToBigEndian<quint64>(bits, data.data() + table - 8);
             return data;
         },
         true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto reader = KLLexiconReader::createReaderWithMemoryBlock(c.data(), error);
        EXPECT_EQ(bool(reader), c.opens) << error.toStdString();
        if (!reader) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(reader->value("sleep"), c.sleep);
        // An error message is present exactly when the lookup failed.
        EXPECT_EQ(reader->lastErrorMessage().isEmpty(), !c.sleep.isEmpty());
        // These further lookups, one longer than any stored key, are not checked; they only have
        // to stay inside the data.
        for (const char* word : {"wake", "battery", "anything", "a much longer query than any key of the index"})
            reader->value(word);
    }

    // Every cut of good data, and every single damaged byte, opens or not without harm.
    for (qsizetype size = 0; size < good.size(); ++size) {
        QString error;
        // Every prefix shorter than the full data, from empty upward.
        if (const auto reader = KLLexiconReader::createReaderWithMemoryBlock(good.left(size), error)) {
            reader->value("sleep");
            reader->value("wake");
        }
    }
    for (qsizetype at = 0; at < good.size(); ++at) {
        QByteArray data = good;
        // Inverts every bit of one byte at a time.
        data[at] = char(~data[at]);
        QString error;
        if (const auto reader = KLLexiconReader::createReaderWithMemoryBlock(data, error)) {
            reader->value("sleep");
            reader->value("battery");
        }
    }
}

TEST(KLLexiconReader, ASlotBeyondTheRecordedTableIsAnEmptySlot)
{
    // The table ends with "sleep"'s slot; a query hashing above it would otherwise read
    // bucket bytes as a table entry.
    HandMadeLexicon lexicon;
    lexicon.entries = {{"sleep", "[sleep]"}};
    // Makes the table just long enough to hold the slot of "sleep", and records that count as
    // slotCount in the meta.
    lexicon.slotTotal = lexicon.slotOf("sleep") + 1;
    lexicon.meta = QByteArray(R"({"slotCount":)") + QByteArray::number(lexicon.slotTotal) + '}';
    // Bytes of further buckets behind the table.
    const auto reader = readerOf(lexicon.data() + QByteArray(1000, '\x01'));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->slotCount(), std::optional<quint64>(lexicon.slotTotal));
    EXPECT_EQ(reader->value("sleep"), "[sleep]");
    int checked = 0;
    // Only words that hash at or past slotTotal are checked. Each must fail with "no matching
    // index" and its own slot number. The count makes sure that at least one such word was tried.
    for (int i = 0; i < 200; ++i) {
        const QByteArray word = "above" + QByteArray::number(i);
        if (lexicon.slotOf(word) < lexicon.slotTotal)
            continue;
        ++checked;
        EXPECT_EQ(reader->value(word), "");
        EXPECT_EQ(reader->lastErrorMessage(),
                  '"' + word + "\" was not found; no matching index " + QByteArray::number(lexicon.slotOf(word)));
    }
    EXPECT_GT(checked, 0);
}

}
