/*
 * Tests how installed applications are found from desktop entry files, by identifier and by
 * display name. It also covers turning icon names into files, taking the program from an Exec
 * value, finding which entry a running process belongs to, and rereading entries when a folder
 * changes. The fixture sets XDG_DATA_DIRS to a "system" folder inside a temporary home and
 * restores it afterwards. Only user entries under the home's .local/share and system entries under
 * that folder are present. Each test writes its entries first and looks them up after.
 */
#include "platform/DesktopApplications.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A home whose only applications are the ones a test writes, in a user folder and a
// system folder.
class InstalledApplications : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved first so TearDown can put back the caller's value.
        savedDirs_ = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", (home_.path() + "/system").toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_DIRS", savedDirs_); }

    void write(const QString& relative, const QByteArray& text)
    {
        // Paths are relative to the temporary home, and missing parent folders are made; a failed
        // open ends only this helper, not the test.
        const QString path = home_.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // An executable file (its text is never run).
    QString program(const QString& relative)
    {
        // Writes a shell line, then gives the owner read, write and execute and returns the
        // absolute path.
        write(relative, "#!/bin/sh\n");
        const QString path = home_.path() + "/" + relative;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Entries under the home's .local/share/applications are user entries; those under
    // system/applications are found through XDG_DATA_DIRS.
    QString user(const QString& name) { return ".local/share/applications/" + name; }
    QString system(const QString& name) { return "system/applications/" + name; }

    testsupport::TempHome home_;
    QByteArray savedDirs_;
};

TEST_F(InstalledApplications, FindsEntriesByIdentifierAndName)
{
    write(system("org.example.Player.desktop"),
          "[Desktop Entry]\nType=Application\nName=Player\nName[de]=Spieler\nIcon=org.example.Player\n"
          "[Desktop Action New]\nName=Other\n");
    // An entry in a subfolder is known by the folder name joined with a dash, so
    // vendor/tool.desktop answers to "vendor-tool".
    write(system("vendor/tool.desktop"), "[Desktop Entry]\nType=Application\nName=Tool\nIcon=/abs/tool.png\n");
    write(system("hidden.desktop"), "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\n");
    write(system("link.desktop"), "[Desktop Entry]\nType=Link\nName=Player\n");
    // A user entry hides the system entry of the same ID.
    write(user("org.example.Editor.desktop"), "[Desktop Entry]\nType=Application\nName=Editor Mine\n");
    write(system("org.example.Editor.desktop"), "[Desktop Entry]\nType=Application\nName=Editor\n");

    struct Case {
        const char* identifier;
        const char* name;  // empty: not found
    };
    // Identifiers match regardless of case, Hidden entries and Link-type entries are not found,
    // and the user Editor entry wins with its name "Editor Mine".
    const Case byIdentifier[] = {
        {"org.example.Player", "Player"}, {"ORG.EXAMPLE.PLAYER", "Player"}, {"vendor-tool", "Tool"},
        {"hidden", ""},   {"link", ""},  {"org.example.Editor", "Editor Mine"}, {"", ""}, {"missing", ""},
    };
    for (const Case& c : byIdentifier) {
        SCOPED_TRACE(c.identifier);
        const auto app = platform::applicationWithIdentifier(c.identifier);
        EXPECT_EQ(app ? app->name : QString(), c.name);
    }

    struct NameCase {
        const char* name;
        int found;
    };
    // Names are data: quotes and wildcards match only themselves.
    write(system("quote.desktop"), "[Desktop Entry]\nType=Application\nName=A \"quoted\" * name\n");
    // Only the unlocalised Name counts, matched exactly and with case. "Player" is found once
    // because the Link entry is not an application and the action's Name is ignored. "Editor"
    // finds nothing because the user entry hides the system one.
    const NameCase byName[] = {{"Player", 1}, {"player", 0}, {"Spieler", 0}, {"Editor", 0},
                               {"A \"quoted\" * name", 1}, {"*", 0}, {"", 0}};
    for (const NameCase& c : byName) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::applicationsNamed(c.name).size(), std::size_t(c.found));
    }
}

TEST_F(InstalledApplications, IconFiles)
{
    write("system/icons/hicolor/48x48/apps/player.png", "png");
    write("system/icons/hicolor/scalable/apps/player.svg", "<svg/>");
    write("system/pixmaps/old.xpm", "xpm");
    write("abs.png", "png");
    struct Case {
        QString icon;
        QString expected;
    };
    const QString root = home_.path();
    // "player" gets the scalable SVG over the 48x48 PNG, and pixmaps is searched too. An absolute
    // path is returned only if the file exists, and a name holding "../" gives nothing.
    const Case cases[] = {
        {"player", root + "/system/icons/hicolor/scalable/apps/player.svg"},
        {"old", root + "/system/pixmaps/old.xpm"},
        {root + "/abs.png", root + "/abs.png"},
        {root + "/missing.png", ""},
        {"../player", ""},
        {"missing", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon.toStdString());
        EXPECT_EQ(platform::iconFile(c.icon), c.expected);
    }
}

TEST(DesktopExec, ProgramOfAnExecValue)
{
    struct Case {
        const char* exec;
        const char* program;
    };
    // The program is the first word left once field codes, arguments, env, its VAR=value settings
    // and its options (with the argument of "-u") are dropped. Quotes are removed, and inside them
    // the doubled backslash escape of a quote gives a plain quote.
    const Case cases[] = {
        {"/opt/player/bin/player --new-window %U", "/opt/player/bin/player"},
        {"player %f", "player"},
        {"env FOO=1 BAR=two player %U", "player"},
        {"/usr/bin/env LANG=C -u HOME player", "player"},
        {"\"/opt/My Player/run\" %F", "/opt/My Player/run"},
        {"\"/opt/say \\\\\"hi\\\\\"\" --x", "/opt/say \"hi\""},
        {"%U", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(platform::execProgram(c.exec), c.program);
    }
}

TEST_F(InstalledApplications, ProcessesThatAnEntryNames)
{
    const QString root = home_.path();
    const QString absolute = program("opt/absprog");
    program("bin/bareprog");
    const QString real = program("lib/realprog");
    QDir().mkpath(root + "/bin");
    // linkprog on PATH is a symbolic link to a program kept outside PATH.
    ASSERT_TRUE(QFile::link(real, root + "/bin/linkprog"));
    const QByteArray savedPath = qgetenv("PATH");
    // Only the temporary bin folder is on PATH while the cases run; the old value is put back at
    // the end.
    qputenv("PATH", (root + "/bin").toUtf8());

    write(system("abs.desktop"), "[Desktop Entry]\nType=Application\nName=Abs\nExec=" + absolute.toUtf8() + " --x %U\n");
    // Names the same program, but the visible entry wins.
    write(system("abs-quiet.desktop"), "[Desktop Entry]\nType=Application\nName=Quiet\nNoDisplay=true\nExec=" + absolute.toUtf8() + "\n");
    write(system("bare.desktop"), "[Desktop Entry]\nType=Application\nName=Bare\nExec=bareprog %f\n");
    write(system("env.desktop"), "[Desktop Entry]\nType=Application\nName=Env\nExec=env FOO=1 envprog %U\n");
    write(system("link.desktop"), "[Desktop Entry]\nType=Application\nName=Link\nExec=linkprog\n");
    write(system("try.desktop"), "[Desktop Entry]\nType=Application\nName=Try\nTryExec=tryprog\nExec=sh -c start\n");
    write(system("long.desktop"), "[Desktop Entry]\nType=Application\nName=Long\nExec=a-very-long-program-name\n");
    write(system("background.desktop"), "[Desktop Entry]\nType=Application\nName=Background\nNoDisplay=true\nExec=daemonprog\n");
    write(system("gone.desktop"), "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\nExec=goneprog\n");

    const uint me = ::getuid();
    struct Case {
        QString executable;
        QString command;
        uint owner;
        const char* id;  // empty: no application
        bool noDisplay;
    };
    // A process matches by its executable path, by a PATH lookup of a bare Exec, by its command
    // name when the executable is an interpreter, through env, through a link's target, or by
    // TryExec when Exec is a shell. The command may be cut to its first 15 bytes but no shorter.
    // NoDisplay entries match and report it. Hidden entries, other users' processes and unknown
    // programs give none.
    const Case cases[] = {
        {absolute, "absprog", me, "abs", false},
        {root + "/bin/bareprog", "whatever", me, "bare", false},
        {"/usr/bin/python3", "bareprog", me, "bare", false},  // a script runs under its interpreter
        {"", "envprog", me, "env", false},
        {real, "realprog", me, "link", false},                 // a link on PATH leads to it
        {"/usr/bin/tryprog", "x", me, "", false},
        {"", "tryprog", me, "try", false},
        {"", "a-very-long-pr", me, "", false},
        {"", "a-very-long-pro", me, "long", false},             // the kernel keeps 15 bytes
        {"", "daemonprog", me, "background", true},
        {"", "goneprog", me, "", false},
        {absolute, "absprog", me + 1, "", false},               // another user's process
        {root + "/opt/other", "other", me, "", false},
        {"", "", me, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.executable + " " + c.command).toStdString());
        // The identity is PID 1234, the owner, the executable path and the command name.
        const auto app = platform::applicationForProcess({1234, c.owner, c.executable, c.command});
        EXPECT_EQ(app ? app->id : QString(), c.id);
        if (app)
            EXPECT_EQ(app->noDisplay, c.noDisplay);
    }
    qputenv("PATH", savedPath);
}

TEST_F(InstalledApplications, EntriesAreReadAgainWhenAFolderChanges)
{
    // Folders last changed long ago, so that the entries read from them are kept.
    const auto age = [&](const QString& relative) {
        // Access and modification times are both set to the same fixed moment far in the past.
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(home_.path() + "/" + relative).constData(), times, 0), 0);
    };
    write(system("first.desktop"), "[Desktop Entry]\nType=Application\nName=First\nExec=firstprog\n");
    write(system("nested/second.desktop"), "[Desktop Entry]\nType=Application\nName=Second\nExec=secondprog\n");
    age("system/applications");
    age("system/applications/nested");
    const platform::ProcessIdentity first{1, ::getuid(), "", "firstprog"};
    const platform::ProcessIdentity third{1, ::getuid(), "", "thirdprog"};
    // The first lookup reads both folders and finds only firstprog and secondprog.
    ASSERT_TRUE(platform::applicationForProcess(first));
    EXPECT_FALSE(platform::applicationForProcess(third));

    // The new file changes the nested folder's time but not that of system/applications, so the
    // next lookup shows that a change in a subfolder alone makes the entries be read again.
    write(system("nested/third.desktop"), "[Desktop Entry]\nType=Application\nName=Third\nExec=thirdprog\n");
    const auto found = platform::applicationForProcess(third);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "nested-third");
    EXPECT_EQ(platform::applicationWithIdentifier("nested-third")->name, "Third");
}

} // namespace
