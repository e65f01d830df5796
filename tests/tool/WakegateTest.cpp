/*
 * Runs the Wakegate tool at WAKEGATE_PATH as a separate process against a temporary folder given
 * as its root, and checks its exit code, its printed lines and the files it leaves. Each test
 * writes the system and override powerd.plist files under that folder, calls run or runInRoot,
 * then reads the override back with libplist through overrideValue to see what was stored. The
 * table-driven tests wipe and recreate the folder before each row, so no row sees another's files.
 */
#include "support/PlistFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <plist/plist.h>

namespace {

// Both paths are relative to the root; the tool's messages print them with a leading slash, as the
// expected lines show.
const QString kSystem = "System/Library/FeatureFlags/Domain/powerd.plist";
const QString kOverride = "Library/Preferences/FeatureFlags/Domain/powerd.plist";

// Wraps key/value entries in a complete XML property list whose top level is a dictionary.
QByteArray plist(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>" + body
        + "</dict>\n</plist>\n";
}

// The whole list with `properties` as SmartPowerNap's dictionary:
// feature("<key>Enabled</key><true/>") is {SmartPowerNap: {Enabled: true}}.
QByteArray feature(const QByteArray& properties)
{
    return plist("<key>SmartPowerNap</key><dict>" + properties + "</dict>");
}

// What the override list holds for one property of SmartPowerNap: "absent" (no file),
// "none", or the value with its type ("bool:true", "integer:-3", "real:2.5", "string:x").
QByteArray overrideValue(const QByteArray& data, bool exists, const char* property)
{
    // Existence is passed in because read() returns empty bytes both for a missing file and for an
    // empty one.
    if (!exists)
        return "absent";
    plist_t root = nullptr;
    plist_from_memory(data.constData(), data.size(), &root);
    // A file libplist cannot parse gives "unreadable", a state no row expects, so a damaged
    // override fails the comparison.
    if (!root)
        return "unreadable";
    // Walks two dictionary keys; a missing feature or property gives null, and the state stays
    // "none".
    plist_t value = plist_access_path(root, 2, "SmartPowerNap", property);
    QByteArray state = "none";
    if (value) {
        switch (plist_get_node_type(value)) {
        case PLIST_BOOLEAN:
            state = plist_bool_val_is_true(value) ? "bool:true" : "bool:false";
            break;
        case PLIST_UINT: {
            uint64_t number = 0;
            plist_get_uint_val(value, &number);
            // The signed cast is what lets the "set integer" row's -3 print as integer:-3.
            state = "integer:" + QByteArray::number(static_cast<qint64>(number));
            break;
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(value, &number);
            state = "real:" + QByteArray::number(number);
            break;
        }
        case PLIST_STRING:
            // plist_get_string_ptr points into the node itself, so its text is copied here, before
            // plist_free below releases the tree.
            state = "string:" + QByteArray(plist_get_string_ptr(value, nullptr));
            break;
        default:
            state = "other";
        }
    }
    plist_free(root);
    return state;
}

// Outcome of one run: the exit code, or -1 after a crash, and standard output split into its
// non-empty lines.
struct Result {
    int exitCode = -1;
    QStringList lines;
};

class WakegateTest : public ::testing::Test {
protected:
    // Every file lives under the test's own temporary folder; relative paths are joined onto it.
    QString path(const QString& relative) const { return dir_.filePath(relative); }
    QString root() const { return dir_.path(); }

    void write(const QString& relative, const QByteArray& data)
    {
        // Parent folders come first, so kSystem and kOverride can be written into an otherwise
        // empty root.
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        // A fatal assertion in this void helper returns only from the helper; the calling test
        // carries on after a failed write.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        // A file that cannot be opened reads as empty, which is why the tests check QFile::exists
        // separately.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Defaults to rootless(), so a NOCTURO_SIM_ROOT in the developer's shell never reaches the
    // tool; only -root or an environment passed in chooses the root.
    Result run(const QStringList& arguments, const QProcessEnvironment& environment = rootless())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(WAKEGATE_PATH, arguments);
        // Allows ten seconds; a timeout is reported through the expectation and the test goes on
        // with whatever output arrived.
        EXPECT_TRUE(process.waitForFinished(10000));
        Result result;
        // A crash becomes -1, so rows expecting exit code 0 or 1 fail on it.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        // Only standard output is compared; dropping empty parts keeps the final newline from
        // adding an empty line.
        result.lines = out.split('\n', Qt::SkipEmptyParts);
        return result;
    }

    // Prepends -root with the test folder, the way most tests pick the root.
    Result runInRoot(QStringList arguments) { return run(QStringList{"-root", root()} + arguments); }

    static QProcessEnvironment rootless()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing the variable leaves the arguments as the tool's only source of a root.
        environment.remove("NOCTURO_SIM_ROOT");
        return environment;
    }

    QTemporaryDir dir_;
};

TEST_F(WakegateTest, VerbsReadAndWriteTheFlag)
{
    struct Case {
        const char* name;
        QByteArray system;   // empty: absent
        QByteArray override; // empty: absent
        QStringList arguments;
        QStringList output;
        const char* property;     // the property whose override is checked afterwards
        QByteArray overrideAfter; // see overrideValue
    };
    const QByteArray on = feature("<key>Enabled</key><true/>");
    const QByteArray off = feature("<key>Enabled</key><false/>");
    const Case cases[] = {
        {"nothing declared reads off", "", "", {"get", "Enabled"}, {"Enabled:false"}, "Enabled", "absent"},
        {"system declaration", on, "", {"get", "Enabled"}, {"Enabled:true"}, "Enabled", "absent"},
        {"override wins", on, off, {"get", "Enabled"}, {"Enabled:false"}, "Enabled", "bool:false"},
        {"override of another feature", on, plist("<key>Other</key><dict><key>Enabled</key><false/></dict>"),
         {"get", "Enabled"}, {"Enabled:true"}, "Enabled", "none"},
        {"other property", feature("<key>Phase</key><string>FeatureComplete</string>"), "", {"get", "Phase"},
         {"Phase:FeatureComplete"}, "Phase", "absent"},
        {"set on", off, "", {"set", "Enabled", "true", "bool"}, {"Enabled:true"}, "Enabled", "bool:true"},
        {"set off over on", on, on, {"set", "Enabled", "false", "bool"}, {"Enabled:false"}, "Enabled", "bool:false"},
        {"set Enabled without a type is a bool", "", "", {"set", "Enabled", "true"}, {"Enabled:true"}, "Enabled",
         "bool:true"},
        {"set integer", "", "", {"set", "Level", "-3", "integer"}, {"Level:-3"}, "Level", "integer:-3"},
        {"set takes the declared type", feature("<key>Level</key><real>1.5</real>"), "", {"set", "Level", "2.25"},
         {"Level:2.25"}, "Level", "real:2.25"},
        {"set a new property is a string", "", "", {"set", "Mode", "fast"}, {"Mode:fast"}, "Mode", "string:fast"},
        {"reset the feature", off, on, {"reset"}, {"Enabled:false"}, "Enabled", "absent"},
        {"reset one property keeps the others",
         "", feature("<key>Enabled</key><true/><key>Level</key><integer>2</integer>"), {"reset", "Enabled"},
         {"Enabled:false"}, "Level", "integer:2"},
        {"reset another property", on, feature("<key>Level</key><integer>2</integer>"), {"reset", "Level"},
         {"Level is not set."}, "Level", "absent"},
        {"reset without an override", on, "", {"reset"}, {"Enabled:true"}, "Enabled", "absent"},
        {"spit", on, plist("<key>SmartPowerNap</key><dict><key>Enabled</key><false/></dict>"
                           "<key>Other</key><dict><key>List</key><array><integer>1</integer></array></dict>"),
         {"spit"},
         {"system:/" + kSystem, "SmartPowerNap.Enabled:true", "override:/" + kOverride, "SmartPowerNap.Enabled:false",
          "Other.List[0]:1"},
         "Enabled", "bool:false"},
        {"spit without lists", "", "", {"spit"}, {"system:/" + kSystem + " (absent)", "override:/" + kOverride + " (absent)"},
         "Enabled", "absent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty root, so a file one row writes never reaches the next.
        QDir(root()).removeRecursively();
        QDir().mkpath(root());
        // An empty field means the file is not written at all, so an empty file cannot be tested
        // in this table; ErrorsExitWithOneAndLeaveFilesAlone covers it.
        if (!c.system.isEmpty())
            write(kSystem, c.system);
        if (!c.override.isEmpty())
            write(kOverride, c.override);

        const Result result = runInRoot(c.arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.lines, c.output);

        // Checks one property of the override afterwards; in "reset one property keeps the others"
        // it is Level, not the reset Enabled, which proves the sibling survives.
        EXPECT_EQ(overrideValue(read(kOverride), QFile::exists(path(kOverride)), c.property), c.overrideAfter);
        // Reading verbs must leave the override byte for byte as written; where no override was
        // written both sides are empty.
        if (c.arguments.front() == "get" || c.arguments.front() == "spit")
            EXPECT_EQ(read(kOverride), c.override);
    }
}

TEST_F(WakegateTest, SetKeepsOtherEntriesAndLeavesNoTemporaryFile)
{
    // An entry of another feature, which a set on SmartPowerNap must keep.
    write(kOverride, plist("<key>Other</key><dict><key>Mode</key><string>x</string></dict>"));
    ASSERT_EQ(runInRoot({"set", "Enabled", "true", "bool"}).exitCode, 0);

    const Result dumped = runInRoot({"spit"});
    EXPECT_TRUE(dumped.lines.contains("Other.Mode:x"));
    EXPECT_TRUE(dumped.lines.contains("SmartPowerNap.Enabled:true"));
    // Afterwards the override folder must hold only powerd.plist, so no temporary file from
    // writing is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path(kOverride)).path()).entryList(QDir::Files), QStringList{"powerd.plist"});
}

TEST_F(WakegateTest, BinaryOverrideStaysBinary)
{
    // A binary property list made by the tool's own library would hide a round-trip fault,
    // so this one is written out byte by byte: {"SmartPowerNap": {"Enabled": false}}.
    const unsigned char binary[] = {
        'b', 'p', 'l', 'i', 's', 't', '0', '0',
        0xD1, 0x01, 0x02,                                           // 0: dict, 1 entry
        0x5D, 'S', 'm', 'a', 'r', 't', 'P', 'o', 'w', 'e', 'r', 'N', 'a', 'p', // 1: key
        0xD1, 0x03, 0x04,                                           // 2: dict, 1 entry
        0x57, 'E', 'n', 'a', 'b', 'l', 'e', 'd',                    // 3: key
        0x08,                                                       // 4: false
        0x08, 0x0B, 0x19, 0x1C, 0x24,                               // offset table
        0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x25};
    write(kOverride, QByteArray(reinterpret_cast<const char*>(binary), sizeof binary));
    // Reading first proves the tool parses this binary form before it is asked to rewrite it.
    ASSERT_EQ(runInRoot({"get", "Enabled"}).lines, QStringList{"Enabled:false"});

    ASSERT_EQ(runInRoot({"set", "Enabled", "true", "bool"}).exitCode, 0);
    // The rewritten file must keep the binary header rather than turn into XML.
    EXPECT_TRUE(read(kOverride).startsWith("bplist00"));
    EXPECT_EQ(runInRoot({"get", "Enabled"}).lines, QStringList{"Enabled:true"});
}

TEST_F(WakegateTest, ErrorsExitWithOneAndLeaveFilesAlone)
{
    struct Case {
        const char* name;
        QString file;
        QByteArray content;
        QStringList arguments;
        QString message;
    };
    const QByteArray good = feature("<key>Enabled</key><true/>");
    const Case cases[] = {
        {"not a property list", kOverride, "garbage", {"set", "Enabled", "false", "bool"},
         "/" + kOverride + " is not a valid property list; it was left unchanged."},
        {"truncated", kSystem, "<?xml version=\"1.0\"?><plist><dict><key>SmartPowerNap</key><dict>", {"get", "Enabled"},
         "/" + kSystem + " is not a valid property list; it was left unchanged."},
        {"empty file", kOverride, "", {"reset"}, "/" + kOverride + " is not a valid property list; it was left unchanged."},
        {"not a dictionary", kOverride, "<plist><array/></plist>", {"set", "Enabled", "true", "bool"},
         "/" + kOverride + " does not hold a dictionary; it was left unchanged."},
        {"feature not a dictionary", kOverride, plist("<key>SmartPowerNap</key><true/>"), {"reset"},
         "The feature SmartPowerNap in /" + kOverride + " is not a dictionary; it was left unchanged."},
        {"bad bool", kOverride, good, {"set", "Enabled", "yes", "bool"}, "\"yes\" is not a bool value (use true or false)."},
        {"bad integer", kOverride, good, {"set", "Level", "12abc", "integer"}, "\"12abc\" is not an integer value."},
        {"unknown type", kOverride, good, {"set", "Enabled", "true", "boolean"},
         "Unknown type \"boolean\" (use bool, integer, real or string)."},
        {"name with a colon", kOverride, good, {"get", "a:b"}, "Invalid property name \"a:b\"."},
        {"unset property", kOverride, good, {"get", "Level"}, "Level is not set."},
        {"value that is not printable", kOverride, feature("<key>Enabled</key><array/>"), {"get", "Enabled"},
         "Enabled is not a bool, integer, real or string value."},
        {"key holding U+0000", kSystem, testsupport::plists::keyHoldingNul(), {"spit"},
         "/" + kSystem + " holds a text with a NUL character; it was left unchanged."},
        {"XML nested 200,000 deep", kSystem, testsupport::plists::deeplyNestedXml(200000), {"get", "Enabled"},
         "/" + kSystem + " is nested too deeply; it was left unchanged."},
        {"binary nested 300,000 deep", kOverride, testsupport::plists::deeplyNestedBinary(300000),
         {"set", "Enabled", "false", "bool"}, "/" + kOverride + " is nested too deeply; it was left unchanged."},
        {"ASCII key beyond ASCII, which writing would cut off", kOverride, testsupport::plists::asciiKeyBeyondAscii(),
         {"set", "Enabled", "true", "bool"},
         "/" + kOverride + " holds an ASCII text with a byte beyond ASCII; it was left unchanged."},
        {"arrays repeated 2^40 times", kOverride, testsupport::plists::repeatedArrays(), {"reset"},
         "/" + kOverride + " refers to the same values too many times; it was left unchanged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root()).removeRecursively();
        QDir().mkpath(root());
        // Unlike the first table, the file is written even when its content is empty, so the
        // empty-file row reaches the parser.
        write(c.file, c.content);

        const Result result = runInRoot(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.lines, QStringList{c.message});
        // On every error the file must be unchanged and must still be the only file in its folder.
        EXPECT_EQ(read(c.file), c.content);
        EXPECT_EQ(QDir(QFileInfo(path(c.file)).path()).entryList(QDir::Files).size(), 1);
    }
}

TEST_F(WakegateTest, RefusesToRunWithoutASimulatedRoot)
{
    struct Case {
        const char* name;
        QStringList arguments;
        QString message;
    };
    // The /tmp/.. row shows the root is judged after resolving the path, not by the text given.
    const Case cases[] = {
        {"no root", {"get", "Enabled"},
         "No root folder: pass -root DIR or set NOCTURO_SIM_ROOT; Wakegate never touches this machine's own "
         "/System or /Library."},
        {"missing folder", {"-root", root() + "/nowhere", "set", "Enabled", "true"},
         "The root folder " + root() + "/nowhere does not exist."},
        {"the machine's root", {"-root", "/", "get", "Enabled"}, "Refusing to use / as the root folder."},
        {"the machine's root in disguise", {"-root", "/tmp/..", "get", "Enabled"}, "Refusing to use / as the root folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without -root, run uses rootless(), so the "no root" row has neither source of a root.
        const Result result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.lines, QStringList{c.message});
    }
    // The refused set must not have created the missing folder.
    EXPECT_FALSE(QDir(root() + "/nowhere").exists());
}

TEST_F(WakegateTest, SimulatedMacRootComesFromTheEnvironment)
{
    QProcessEnvironment environment = rootless();
    environment.insert("NOCTURO_SIM_ROOT", root());
    ASSERT_EQ(run({"set", "Enabled", "true", "bool"}, environment).lines, QStringList{"Enabled:true"});
    // With NOCTURO_SIM_ROOT the files go under an fs subfolder of the given folder, unlike -root,
    // where runInRoot's files sit directly in it.
    EXPECT_TRUE(QFile::exists(path("fs/" + kOverride)));
    EXPECT_EQ(run({"get", "Enabled"}, environment).lines, QStringList{"Enabled:true"});
}

TEST_F(WakegateTest, DebugAddsMarkedLines)
{
    const Result result = runInRoot({"-debug", "get", "Enabled"});
    ASSERT_EQ(result.exitCode, 0);
    // At least one debug line must come before the answer, which stays the last line.
    ASSERT_GT(result.lines.size(), 1);
    EXPECT_EQ(result.lines.last(), "Enabled:false");
    for (const QString& line : result.lines.mid(0, result.lines.size() - 1))
        EXPECT_TRUE(line.startsWith("debug: ")) << line.toStdString();
}

TEST_F(WakegateTest, UsageNamesVersionAndCopyright)
{
    // Each list is malformed in its own way: no arguments, a verb without its property, an unknown
    // verb, an extra argument, and -root without its folder.
    for (const QStringList& arguments : {QStringList{}, QStringList{"get"}, QStringList{"fly", "away"},
                                         QStringList{"spit", "extra"}, QStringList{"get", "Enabled", "-root"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Result result = run(arguments);
        EXPECT_EQ(result.exitCode, 1);
        ASSERT_GE(result.lines.size(), 3);
        EXPECT_TRUE(result.lines[0].startsWith("Wakegate 1.5.0 ("));
        EXPECT_TRUE(result.lines[1].startsWith("Copyright"));
    }
}

}
