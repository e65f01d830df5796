#include "platform/DesktopApplications.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A home whose only applications are the ones a test writes, in a user folder and a
// system folder.
class InstalledApplications : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDirs_ = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", (home_.path() + "/system").toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_DIRS", savedDirs_); }

    void write(const QString& relative, const QByteArray& text)
    {
        const QString path = home_.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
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

} // namespace
