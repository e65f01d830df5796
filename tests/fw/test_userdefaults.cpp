/*
 * Tests fw::UserDefaults, a key-value store for a domain whose values are kept in memory and saved
 * to a property-list file. Each test runs under a TempHome, so file() and the application domain
 * resolve into a temporary home folder. A write saves at once by replacing the file and reports
 * failure; synchronize writes pending values and re-reads the file. The tests cover the file's
 * place and format, a round trip for each value type, how readers convert, refusal of other
 * values, and unreadable files. They also check binary dates, read-only suites and the shared
 * standard instance. readAll, writeAll and LogCapture give the tests access to files and logged
 * messages.
 */
#include "fw/UserDefaults.h"

#include "support/PlistFixtures.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QStringList>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unistd.h>

using fw::UserDefaults;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened, including one that does not exist, reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    // Creates any missing parent folders first; a failed ASSERT returns only from this helper, not
    // from the test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A binary property list whose root dictionary holds itself under the key "a".
QByteArray cyclicBinaryDictionary()
{
    QByteArray bytes("bplist00");
    bytes += QByteArray::fromHex("d10100"); // object 0 at 8: a dictionary {object 1: object 0}
    bytes += QByteArray::fromHex("5161");   // object 1 at 11: the text "a"
    bytes += QByteArray::fromHex("080b");   // the offset table at 13
    bytes += QByteArray(6, '\0');
    bytes += QByteArray::fromHex("0101");   // offsets and references take one byte each
    bytes += QByteArray::fromHex("0000000000000002"); // two objects
    bytes += QByteArray::fromHex("0000000000000000"); // the root is object 0
    bytes += QByteArray::fromHex("000000000000000d"); // where the offset table starts
    return bytes;
}

// Collects the warnings logged while it lives.
class LogCapture {
public:
    // The list is static so that the plain function pointer given to Qt can reach it; it is
    // cleared when each capture starts.
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); lines().clear(); }
    // Restores the handler that was installed before this capture.
    ~LogCapture() { qInstallMessageHandler(previous_); }
    QString text() const { return lines().join('\n'); }

private:
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }
    // Every message type is collected, not only warnings, since the type is ignored.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
    QtMessageHandler previous_ = nullptr;
};

class UserDefaultsTest : public ::testing::Test {
protected:
    QString file() const { return UserDefaults::fileForDomain(UserDefaults::applicationDomain()); }
    // A fresh temporary home is created for every test, so tests never share a file.
    testsupport::TempHome home;
};

TEST_F(UserDefaultsTest, DomainLivesInTheConfigFolderAsXML)
{
    EXPECT_EQ(file(), home.path() + "/.config/com.kelvane.nocturo/com.kelvane.nocturo.plist");
    UserDefaults defaults;
    EXPECT_EQ(defaults.domain(), "com.kelvane.nocturo");
    EXPECT_FALSE(QFile::exists(file())) << "reading creates nothing";
    // The first write creates the file, and it is saved as XML.
    ASSERT_TRUE(defaults.setInteger(42, "statusBarHandler.mode"));
    const QByteArray xml = readAll(file());
    EXPECT_TRUE(xml.startsWith("<?xml")) << xml.constData();
    EXPECT_TRUE(xml.contains("<key>statusBarHandler.mode</key>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<integer>42</integer>")) << xml.constData();

    // Empty names, dot names and any name holding a slash are refused with std::invalid_argument
    // rather than turned into a path.
    for (const char* bad : {"", ".", "..", "a/b", "../escape"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(UserDefaults::fileForDomain(bad), std::invalid_argument);
    }
}

TEST_F(UserDefaultsTest, EveryValueTypeSurvivesTheFile)
{
    const QDateTime date(QDate(2024, 3, 15), QTime(6, 30, 5), QTimeZone::utc());
    QVariantMap nested;
    nested["inner"] = QVariantList{qint64(1), QString("two")};
    nested["flag"] = false;
    struct Case {
        const char* key;
        QVariant stored;
        QVariant readBack;  // invalid: the same as stored
    };
    // An int or float widens to qint64 or double, and string lists and hashes come back as
    // QVariantList and QVariantMap. Dates come back in UTC with any fraction dropped to the whole
    // second below, on either side of the reference date.
    const Case cases[] = {
        {"bool true", true, {}},
        {"bool false", false, {}},
        {"negative integer", qint64(-5), {}},
        {"largest integer", std::numeric_limits<qint64>::max(), {}},
        {"int widens", 7, qint64(7)},
        {"real", 1.25, {}},
        {"float widens", 0.5f, 0.5},
        {"text with markup", QString::fromUtf8("<a & \"b\"> \xE2\x9A\xA0"), {}},
        {"empty text", QString(""), {}},
        {"data with zero bytes", QByteArray("\0\x01\xff", 3), {}},
        {"date", date, {}},
        {"local date is kept as UTC", date.toTimeZone(QTimeZone(3600)), date},
        {"date with a fraction keeps its whole second", date.addMSecs(999), date},
        {"date before 2001 with a fraction", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 250), QTimeZone::utc()),
         QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), QTimeZone::utc())},
        {"array", QVariantList{true, qint64(2), 3.5, QString("four")}, {}},
        {"string list", QStringList{"a", "b"}, QVariantList{QString("a"), QString("b")}},
        {"dictionary", nested, {}},
        {"hash", QVariantHash{{"k", QString("v")}}, QVariantMap{{"k", QString("v")}}},
    };
    // The first instance lives in its own scope, so it is gone before the file is read again.
    QVariantMap written;
    {
        UserDefaults defaults;
        for (const Case& c : cases)
            EXPECT_TRUE(defaults.setObject(c.stored, c.key)) << c.key;
        written = defaults.dictionaryRepresentation();
    }
    UserDefaults reread;
    EXPECT_EQ(reread.dictionaryRepresentation(), written) << "what was set is what the file gives back";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QVariant expected = c.readBack.isValid() ? c.readBack : c.stored;
        const QVariant actual = reread.objectForKey(c.key);
        // The type is checked on its own, so the widening expected in readBack is proven and not
        // only equal values.
        EXPECT_EQ(actual.typeId(), expected.typeId()) << actual.typeName();
        EXPECT_EQ(actual, expected);
    }
    // The reread store holds exactly one entry per case, with nothing added or lost.
    EXPECT_EQ(reread.dictionaryRepresentation().size(), static_cast<qsizetype>(std::size(cases)));

    EXPECT_TRUE(reread.setBool(true, "sessionTracker.collectLogOnWake"));
    EXPECT_TRUE(reread.setDouble(2.5, "real"));
    EXPECT_TRUE(reread.setString("text", "empty text"));
    EXPECT_TRUE(reread.removeObjectForKey("bool true"));
    // Setting an invalid QVariant removes the key, as the third instance shows.
    EXPECT_TRUE(reread.setObject(QVariant(), "date"));
    UserDefaults third;
    EXPECT_TRUE(third.boolForKey("sessionTracker.collectLogOnWake"));
    EXPECT_EQ(third.objectForKey("real"), QVariant(2.5));
    EXPECT_EQ(third.stringForKey("empty text"), "text");
    EXPECT_FALSE(third.objectForKey("bool true").isValid());
    EXPECT_FALSE(third.objectForKey("date").isValid());
}

TEST_F(UserDefaultsTest, ReadersConvertAsTheSystemDefaultsDo)
{
    UserDefaults defaults;
    struct Case {
        const char* name;
        QVariant stored;  // invalid: the key is absent
        bool boolean;
        qint64 integer;
        double real;
        QString text;  // null: stringForKey gives a null QString
    };
    // Reals are truncated toward zero, so 3.9 gives 3 and -3.9 gives -3. Text is parsed from its
    // leading number: "  12abc" gives 12, and "-3.9e1" gives the integer -3 but the double -39.
    // "YES", "true" and non-zero numbers read as true. Data, arrays and dictionaries read as false
    // and 0, with a null string.
    const Case cases[] = {
        {"absent", QVariant(), false, 0, 0, QString()},
        {"true", true, true, 1, 1, "1"},
        {"false", false, false, 0, 0, "0"},
        {"integer", qint64(-12), true, -12, -12, "-12"},
        {"zero", qint64(0), false, 0, 0, "0"},
        {"real", 3.9, true, 3, 3.9, "3.9"},
        {"negative real", -3.9, true, -3, -3.9, "-3.9"},
        {"number text", QString("  12abc"), true, 12, 12, "  12abc"},
        {"real text", QString("-3.9e1"), true, -3, -39, "-3.9e1"},
        {"YES", QString("YES"), true, 0, 0, "YES"},
        {"true text", QString("true"), true, 0, 0, "true"},
        {"NO", QString("NO"), false, 0, 0, "NO"},
        {"zero text", QString("000"), false, 0, 0, "000"},
        {"empty text", QString(""), false, 0, 0, ""},
        {"data", QByteArray("12"), false, 0, 0, QString()},
        {"array", QVariantList{qint64(1)}, false, 0, 0, QString()},
        {"dictionary", QVariantMap{{"a", true}}, false, 0, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The absent case stores nothing, so every reader sees a missing key.
        if (c.stored.isValid())
            ASSERT_TRUE(defaults.setObject(c.stored, c.name));
        EXPECT_EQ(defaults.boolForKey(c.name), c.boolean);
        EXPECT_EQ(defaults.integerForKey(c.name), c.integer);
        EXPECT_DOUBLE_EQ(defaults.doubleForKey(c.name), c.real);
        EXPECT_EQ(defaults.stringForKey(c.name), c.text);
        // Null and empty strings compare equal as QString, so nullness is checked separately: an
        // empty stored text must not come back null.
        EXPECT_EQ(defaults.stringForKey(c.name).isNull(), c.text.isNull());
    }
    EXPECT_FALSE(defaults.objectForKey("absent").isValid());
    EXPECT_TRUE(defaults.dataForKey("absent").isNull());
    EXPECT_TRUE(defaults.dataForKey("number text").isNull()) << "a text is no data";
    EXPECT_EQ(defaults.dataForKey("data"), QByteArray("12"));
    EXPECT_TRUE(defaults.arrayForKey("dictionary").isEmpty());
    EXPECT_EQ(defaults.arrayForKey("array").size(), 1);
    EXPECT_TRUE(defaults.dictionaryForKey("array").isEmpty());
    EXPECT_TRUE(defaults.dictionaryForKey("dictionary").value("a").toBool());
}

TEST_F(UserDefaultsTest, ValuesThatAreNoPropertyListAreRefused)
{
    UserDefaults defaults;
    ASSERT_TRUE(defaults.setInteger(1, "key"));
    LogCapture log;
    // The refused values are a QPoint, an array holding one, an unsigned value past the signed
    // 64-bit range, an invalid date and a date beyond the range the store accepts.
    const QVariant refused[] = {
        QVariant(QPoint(1, 2)),
        QVariant(QVariantList{qint64(1), QVariant(QPoint(0, 0))}),
        QVariant(std::numeric_limits<qulonglong>::max()),
        QVariant(QDateTime()),
        QVariant(QDateTime(QDate(2200, 1, 1), QTime(0, 0), QTimeZone::utc())),
    };
    for (const QVariant& value : refused) {
        SCOPED_TRACE(value.typeName());
        EXPECT_FALSE(defaults.setObject(value, "key"));
        // Each refused value leaves the earlier value in memory, and the fresh instance below
        // shows it is still in the file too.
        EXPECT_EQ(defaults.integerForKey("key"), 1);
    }
    EXPECT_TRUE(log.text().contains("not a property-list value")) << log.text().toStdString();
    EXPECT_EQ(UserDefaults().integerForKey("key"), 1);
}

TEST_F(UserDefaultsTest, WritesReplaceTheFileAtomically)
{
    UserDefaults defaults;
    ASSERT_TRUE(defaults.setString("first", "key"));
    const QByteArray first = readAll(file());
    // A second name for the old file: an in-place write would change it too.
    const QString link = file() + ".link";
    ASSERT_EQ(::link(QFile::encodeName(file()).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(defaults.setString("second", "key"));
    // The link still holds the old bytes, so the second write went to a new file that replaced the
    // name rather than rewriting it in place.
    EXPECT_EQ(readAll(link), first);
    EXPECT_TRUE(readAll(file()).contains("second"));
    QFile::remove(link);
    EXPECT_EQ(QDir(QFileInfo(file()).absolutePath()).entryList(QDir::Files), QStringList({"com.kelvane.nocturo.plist"}))
        << "no temporary file is left behind";
}

TEST_F(UserDefaultsTest, FailedWriteIsReportedAndRetriedBySynchronize)
{
    // A file where the domain's folder should be makes every write fail.
    const QString blocker = home.path() + "/blocked";
    writeAll(blocker, "in the way");
    // A custom domain with an explicit path lets the test put a plain file where the folder must
    // go.
    UserDefaults defaults("test.domain", blocker + "/test.domain.plist", UserDefaults::Access::ReadWrite);
    LogCapture log;
    EXPECT_FALSE(defaults.setInteger(7, "n"));
    EXPECT_EQ(defaults.integerForKey("n"), 7) << "the value is kept in memory";
    EXPECT_FALSE(defaults.synchronize());
    // The logged failure names the path that blocked the write.
    EXPECT_TRUE(log.text().contains(blocker)) << log.text().toStdString();

    ASSERT_TRUE(QFile::remove(blocker));
    // Once the path is writable again, synchronize writes the values that were kept in memory.
    EXPECT_TRUE(defaults.synchronize());
    UserDefaults reread("test.domain", blocker + "/test.domain.plist", UserDefaults::Access::ReadOnly);
    EXPECT_EQ(reread.integerForKey("n"), 7);
}

TEST_F(UserDefaultsTest, UnreadableFileIsReportedReadAsEmptyAndKept)
{
    struct Case {
        const char* name;
        QByteArray contents;
    };
    // Each case must be logged with the file's path and read as empty without touching the file.
    // The first write then keeps the unreadable bytes as a ".corrupt" copy before saving anew.
    const Case cases[] = {
        {"garbage", "this is not a property list"},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>3"},
        {"nested too deeply", "<plist><dict><key>a</key>" + QByteArray("<array>").repeated(100000)},
        {"binary dictionary holding itself", cyclicBinaryDictionary()},
        {"binary key holding U+0000", testsupport::plists::keyHoldingNul()},
        {"XML string holding a NUL byte", testsupport::plists::stringHoldingNul()},
        {"binary arrays repeated 2^40 times", testsupport::plists::repeatedArrays()},
        {"nesting behind closing tags in a comment", testsupport::plists::nestingBehindClosingTagsInAComment(100000)},
        {"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><true/></array></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so a copy left by the case before cannot mask
        // this one.
        QDir(QFileInfo(file()).absolutePath()).removeRecursively();
        writeAll(file(), c.contents);
        LogCapture log;
        UserDefaults defaults;
        EXPECT_TRUE(log.text().contains(file())) << log.text().toStdString();
        EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
        EXPECT_FALSE(defaults.boolForKey("a"));
        // With nothing changed, synchronize succeeds and leaves the bad file as it is.
        EXPECT_TRUE(defaults.synchronize());
        EXPECT_EQ(readAll(file()), c.contents) << "reading never touches the file";

        ASSERT_TRUE(defaults.setBool(true, "fresh"));
        EXPECT_EQ(readAll(file() + ".corrupt"), c.contents);
        EXPECT_TRUE(UserDefaults().boolForKey("fresh"));
    }

    // A second bad file does not replace the copy of the first.
    writeAll(file(), "again broken");
    UserDefaults defaults;
    ASSERT_TRUE(defaults.setBool(true, "fresh"));
    // The first copy, from the last case, stays as it was, and the new bad file is kept under the
    // next suffix instead.
    EXPECT_EQ(readAll(file() + ".corrupt"), std::end(cases)[-1].contents);
    EXPECT_EQ(readAll(file() + ".corrupt-2"), QByteArray("again broken"));
}

TEST_F(UserDefaultsTest, ABinaryDateReadsAsTheFileWillKeepIt)
{
    const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime whole(QDate(2024, 5, 1), QTime(8, 8, 31), QTimeZone::utc());
    struct Case {
        const char* name;
        double secondsSince2001;  // as a binary list stores a date
        QDateTime read;
    };
    const Case cases[] = {
        {"a fraction of a second", double(epoch.secsTo(whole)) + 0.999, whole},
        {"long before the library's earliest date", -1e300, epoch.addSecs(std::numeric_limits<int32_t>::min())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A dictionary {"when": date}, its date's eight bytes then set to the case's.
        plist_t root = plist_new_dict();
        plist_dict_set_item(root, "when", plist_new_date(0, 0));
        char* bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &bytes, &length);
        QByteArray data(bytes, qsizetype(length));
        plist_to_bin_free(bytes);
        plist_free(root);
        // The date object is expected to follow the key's bytes; the assert checks the expected
        // marker byte is there before patching.
        const qsizetype date = data.indexOf("when") + 4;
        ASSERT_EQ(data.at(date), '\x33');
        quint64 bits = 0;
        std::memcpy(&bits, &c.secondsSince2001, sizeof bits);
        // Stores the double's bits most significant byte first, as binary lists store reals.
        for (int i = 0; i < 8; ++i)
            data[date + 1 + i] = char(bits >> (56 - 8 * i));
        writeAll(file(), data);

        UserDefaults defaults;
        EXPECT_EQ(defaults.objectForKey("when"), QVariant(c.read));
        ASSERT_TRUE(defaults.setBool(true, "other"));
        EXPECT_EQ(UserDefaults().objectForKey("when"), QVariant(c.read)) << "writing the domain keeps the date";
    }
}

TEST_F(UserDefaultsTest, EmptyFileReadsAsEmptyWithoutACopy)
{
    // An empty file counts as an empty domain, not an unreadable one, so the first write keeps no
    // copy.
    writeAll(file(), QByteArray());
    UserDefaults defaults;
    ASSERT_TRUE(defaults.setInteger(3, "n"));
    EXPECT_FALSE(QFile::exists(file() + ".corrupt"));
}

TEST_F(UserDefaultsTest, RemovePersistentDomainForgetsEverything)
{
    UserDefaults defaults;
    ASSERT_TRUE(defaults.setBool(true, "ignoreAdminWarning"));
    ASSERT_TRUE(defaults.setInteger(5, "sleepIssueNotificationBits"));
    // The file and the values in memory are both removed, and a later write creates the file
    // again.
    ASSERT_TRUE(defaults.removePersistentDomain());
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_EQ(UserDefaults().integerForKey("sleepIssueNotificationBits"), 0);
    ASSERT_TRUE(defaults.setBool(true, "after"));
    EXPECT_TRUE(UserDefaults().boolForKey("after"));
}

TEST_F(UserDefaultsTest, SynchronizePicksUpChangesMadeElsewhere)
{
    UserDefaults first;
    ASSERT_TRUE(first.setInteger(1, "shared"));
    UserDefaults second;
    ASSERT_TRUE(second.setInteger(2, "shared"));
    ASSERT_TRUE(second.setString("x", "new"));
    EXPECT_EQ(first.integerForKey("shared"), 1) << "nothing is re-read behind the caller's back";
    // synchronize re-reads the file that the second instance wrote; the first has no pending
    // change that would overwrite it.
    EXPECT_TRUE(first.synchronize());
    EXPECT_EQ(first.integerForKey("shared"), 2);
    EXPECT_EQ(first.stringForKey("new"), "x");
}

TEST_F(UserDefaultsTest, ReadOnlySuiteReadsBinaryAndXMLAndRefusesChanges)
{
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "VoiceTriggerUserEnabled", plist_new_bool(1));
    plist_dict_set_item(root, "LockscreenEnabled", plist_new_bool(0));
    plist_dict_set_item(root, "dnd_prefs", plist_new_data("\x62\x70", 2));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    const QString path = home.path() + "/sim/com.apple.Siri.plist";
    const QByteArray binary(bytes, length);
    std::free(bytes);
    writeAll(path, binary);

    // A read-only suite can point at any path and reads binary lists as well as XML.
    UserDefaults suite("com.apple.Siri", path, UserDefaults::Access::ReadOnly);
    EXPECT_TRUE(suite.isReadOnly());
    EXPECT_TRUE(suite.boolForKey("VoiceTriggerUserEnabled"));
    EXPECT_EQ(suite.objectForKey("LockscreenEnabled"), QVariant(false));
    EXPECT_EQ(suite.dataForKey("dnd_prefs"), QByteArray("bp"));

    LogCapture log;
    // Each change is refused with false and a "read-only" message, and the value in memory and the
    // file's bytes stay as they were.
    EXPECT_FALSE(suite.setBool(false, "VoiceTriggerUserEnabled"));
    EXPECT_FALSE(suite.removeObjectForKey("dnd_prefs"));
    EXPECT_FALSE(suite.removePersistentDomain());
    EXPECT_TRUE(log.text().contains("read-only"));
    EXPECT_TRUE(suite.boolForKey("VoiceTriggerUserEnabled"));
    EXPECT_EQ(readAll(path), binary);

    // A missing file in a read-only suite reads as an empty domain.
    UserDefaults missing("com.apple.ncprefs", home.path() + "/sim/none.plist", UserDefaults::Access::ReadOnly);
    EXPECT_TRUE(missing.dictionaryRepresentation().isEmpty());
}

TEST_F(UserDefaultsTest, StandardDefaultsAreOneSharedApplicationDomain)
{
    UserDefaults& standard = UserDefaults::standardUserDefaults();
    // Every call returns the same object.
    EXPECT_EQ(&standard, &UserDefaults::standardUserDefaults());
    EXPECT_EQ(standard.domain(), "com.kelvane.nocturo");
    EXPECT_FALSE(standard.isReadOnly());
}

}
