/*
 * Exercises the Wakegate driver, which reads and writes the SmartPowerNap Enabled flag through a
 * separate helper tool. Every test runs against a simulated filesystem. SetUp points
 * NOCTURO_SIM_ROOT at a temporary folder, links the built tool (WAKEGATE_PATH) into a second
 * temporary folder used as the executable folder, and pretends the system is macOS 14.5; TearDown
 * puts all three back. Tests write the property list with writeOverride, call
 * Wakegate::loadSettings, and then inspect the driver, the error text or the shell line from
 * saveScript. One test actually runs that line through /bin/sh.
 */
#include "tracking/actions/Wakegate.h"

#include "kit/KIVFolders.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The path is relative to the simulated root. The "tool fails" row expects its error to name the
// same file without the fs prefix, so fs stands for the real root.
const QString kOverride = "fs/Library/Preferences/FeatureFlags/Domain/powerd.plist";

class WakegateDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is saved so TearDown can restore it. A null array means the variable was
        // unset, and TearDown then removes it rather than setting it empty.
        savedRoot_ = qgetenv("NOCTURO_SIM_ROOT");
        qputenv("NOCTURO_SIM_ROOT", root_.path().toUtf8());
        QDir(root_.path()).mkpath("fs");
        // This makes a symbolic link, not a copy. The ASSERT ends the test here if the tool cannot
        // be linked.
        ASSERT_TRUE(QFile::link(WAKEGATE_PATH, bin_.filePath("Wakegate")));
        useExecutableFolder(bin_.path());
        platform::SystemInfo sonoma;
        sonoma.productVersion = "14.5";
        // 14.5 is above the Sonoma minimum that the "before Sonoma" row checks, so by default
        // loadSettings gets past its version test.
        platform::setSystemInfoOverride(sonoma);
    }
    void TearDown() override
    {
        // Resets the KIV folder state that useExecutableFolder changed.
        KIV::resetFoldersForTesting();
        platform::setSystemInfoOverride(std::nullopt);
        if (savedRoot_.isNull())
            qunsetenv("NOCTURO_SIM_ROOT");
        else
            qputenv("NOCTURO_SIM_ROOT", savedRoot_);
    }

    // Where the driver looks for the tool, as the application's executable folder.
    static void useExecutableFolder(const QString& folder) { KIV::mfolderMacOS = QFileInfo(folder); }

    // Parent folders are created first because only fs exists after SetUp. A failed ASSERT in this
    // helper returns only from the helper, so the calling test carries on.
    void writeOverride(const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(root_.filePath(kOverride)).path());
        QFile file(root_.filePath(kOverride));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // Builds the smallest plist the tool is given: a SmartPowerNap dictionary whose Enabled key
    // holds a true or false element.
    static QByteArray flag(bool on)
    {
        return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>SmartPowerNap</key><dict>"
                          "<key>Enabled</key><")
            + (on ? "true" : "false") + "/></dict></dict></plist>";
    }

    QTemporaryDir root_;
    QTemporaryDir bin_;
    QByteArray savedRoot_;
};

// On a freshly loaded driver the current and original values agree. So nothing needs saving and
// the save script is empty, for both true and false.
TEST_F(WakegateDriverTest, LoadsTheFlagThroughTheTool)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        writeOverride(flag(on));
        QString error;
        const auto driver = Wakegate::loadSettings(error);
        ASSERT_TRUE(driver) << error.toStdString();
        EXPECT_EQ(driver->enabled, on);
        EXPECT_EQ(driver->originallyEnabled(), on);
        EXPECT_FALSE(driver->needsSaving());
        EXPECT_EQ(driver->saveScript(), QString());
    }
}

// Each row sets its own version, tool folder and override file. The file is removed first so the
// previous row's plist cannot leak in.
TEST_F(WakegateDriverTest, ReportsWhyItCannotLoad)
{
    QTemporaryDir empty;
    QTemporaryDir notExecutable;
    QFile(notExecutable.filePath("Wakegate")).open(QIODevice::WriteOnly);
    // The file exists, but its owner may only read and write it, so it cannot be run.
    QFile::setPermissions(notExecutable.filePath("Wakegate"), QFile::ReadOwner | QFile::WriteOwner);

    struct Case {
        const char* name;
        QString version;
        QString folder;
        QByteArray override; // empty: none
        QString error;
    };
    const Case cases[] = {
        {"before Sonoma", "13.6", bin_.path(), "", "Smart Power Nap is only available on macOS 14 Sonoma or newer."},
        {"tool missing", "14.5", empty.path(), "", "Helper is missing"},
        {"tool not executable", "15.1", notExecutable.path(), "", "Helper can not launched, due to permissions issues."},
        {"tool fails", "14.0", bin_.path(), "not a plist",
         "/Library/Preferences/FeatureFlags/Domain/powerd.plist is not a valid property list; it was left unchanged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SystemInfo info;
        info.productVersion = c.version;
        platform::setSystemInfoOverride(info);
        useExecutableFolder(c.folder);
        QFile::remove(root_.filePath(kOverride));
        if (!c.override.isEmpty())
            writeOverride(c.override);

        QString error;
        EXPECT_EQ(Wakegate::loadSettings(error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

// saveScript returns a command only while enabled differs from the loaded value; setting it back
// to false empties the script again.
TEST_F(WakegateDriverTest, SaveScriptSetsTheChosenValue)
{
    writeOverride(flag(false));
    QString error;
    auto driver = Wakegate::loadSettings(error);
    ASSERT_TRUE(driver);
    driver->enabled = true;
    EXPECT_TRUE(driver->needsSaving());
    EXPECT_FALSE(driver->originallyEnabled());
    // The command is the escaped tool path followed by the set arguments.
    EXPECT_EQ(driver->saveScript(), Wakegate::shellPath(bin_.filePath("Wakegate")) + " set Enabled true bool");
    driver->enabled = false;
    EXPECT_EQ(driver->saveScript(), QString());
}

// Plain and non-ASCII paths pass unchanged, and spaces and shell metacharacters each get a
// backslash. A path with a newline is instead single-quoted, with an embedded quote written as
// '\'', because sh drops a backslash-newline pair as a line continuation.
TEST_F(WakegateDriverTest, ShellPathEscapesWhatAShellWouldRead)
{
    struct Case {
        QString path;
        QString shell;
    };
    const Case cases[] = {
        {"/Applications/Nocturo.app/Contents/MacOS/Wakegate", "/Applications/Nocturo.app/Contents/MacOS/Wakegate"},
        {"/Applications/My Apps/Nocturo.app/Wakegate", "/Applications/My\\ Apps/Nocturo.app/Wakegate"},
        {"/a/it's $HOME;`x`&(y)|\"z\"", "/a/it\\'s\\ \\$HOME\\;\\`x\\`\\&\\(y\\)\\|\\\"z\\\""},
        {"/a/line\nbreak's", "'/a/line\nbreak'\\''s'"},
        {"/Programme/Grüße/Wakegate", "/Programme/Grüße/Wakegate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(Wakegate::shellPath(c.path), c.shell);
    }
}

TEST_F(WakegateDriverTest, SaveScriptRunsUnderAShellFromAnAwkwardFolder)
{
    // The settings editor hands the line to a shell: a folder name full of shell syntax must
    // reach the tool as one path and run nothing else.
    QTemporaryDir bundles;
    const QString pwned = bundles.filePath("pwned");
    // The folder name holds a command separator, a command substitution and quotes. If the shell
    // read any of them as syntax, a file named pwned would appear.
    const QString folder = bundles.filePath("My Apps; touch " + pwned + " $(touch " + pwned + ") 'q'");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(WAKEGATE_PATH, folder + "/Wakegate"));
    useExecutableFolder(folder);

    QString error;
    auto driver = Wakegate::loadSettings(error);
    ASSERT_TRUE(driver) << error.toStdString();
    EXPECT_FALSE(driver->enabled);
    driver->enabled = true;

    QProcess shell;
    // Runs the line exactly as the shell would, allowing ten seconds.
    shell.start("/bin/sh", {"-c", driver->saveScript()});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAll().toStdString();
    EXPECT_FALSE(QFile::exists(pwned));
    // Reloading shows that the tool really stored true, not merely that the shell exited with
    // status zero.
    const auto reloaded = Wakegate::loadSettings(error);
    ASSERT_TRUE(reloaded);
    EXPECT_TRUE(reloaded->enabled);
}

}
