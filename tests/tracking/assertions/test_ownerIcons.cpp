/*
 * Tests how icons are found for assertion owners and how owner names and messages are tidied.
 * Icons come from preference panes, core type resources, installed applications by identifier, and
 * each IconRequest source. Event-queue text is decoded into a device name, an event type and a
 * pane icon. Caching is checked by comparing the pointers of returned refs, since a repeated
 * request must give the same object. The fixture points XDG_DATA_DIRS at a test folder and empties
 * the icon cache before and after each test, so no icon cached by one test answers another.
 */
#include "tracking/assertions/pmAssertionManagement.h"

#include "support/LogLines.h"
#include "kit/KIVSystem.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A home whose installed applications are the ones a test writes, and a fresh icon cache.
class OwnerIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDirs_ = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", (home_.path() + "/system").toUtf8());
        pmAssertionManagement::resetIconCacheForTesting();
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_DIRS", savedDirs_);
        pmAssertionManagement::resetIconCacheForTesting();
    }

    // An installed application with a drawn icon.
    void install(const QString& id, const QString& name)
    {
        // The entry's Icon names an SVG of a filled red square, which isRed tells apart from every
        // other icon used here.
        write("system/applications/" + id + ".desktop",
              ("[Desktop Entry]\nType=Application\nName=" + name + "\nIcon=" + id + "\n").toUtf8());
        write("system/icons/hicolor/scalable/apps/" + id + ".svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\" "
              "fill=\"#ff0000\"/></svg>");
    }
    void write(const QString& relative, const QByteArray& text)
    {
        const QString path = home_.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    testsupport::TempHome home_;
    QByteArray savedDirs_;
};

bool isRed(const ns::Ref<ns::Image>& icon)
{
    // Samples the centre pixel; a null ref counts as not red.
    return icon && icon->image().pixelColor(icon->image().width() / 2, icon->image().height() / 2) == QColor(Qt::red);
}

TEST_F(OwnerIcons, PaneIconsAreKeptByTheirFileName)
{
    LogLines log;
    // Pane icons are cached by file name regardless of case and of the ".prefPane" suffix, so all
    // three spellings give one object.
    const auto bare = pmAssertionManagement::preferencesIcon("Keyboard");
    ASSERT_TRUE(bare);
    EXPECT_EQ(pmAssertionManagement::preferencesIcon("Keyboard.prefPane").get(), bare.get());
    EXPECT_EQ(pmAssertionManagement::preferencesIcon("keyboard.PREFPANE").get(), bare.get());
    EXPECT_NE(pmAssertionManagement::preferencesIcon("Mouse").get(), bare.get());
    // Panes that exist log nothing.
    EXPECT_TRUE(log.lines().isEmpty());

    // A pane the system lacks: nil, and a log line at every call.
    EXPECT_FALSE(pmAssertionManagement::preferencesIcon("ClassroomSettings"));
    EXPECT_FALSE(pmAssertionManagement::preferencesIcon("ClassroomSettings.prefPane"));
    // The suffix appears once whether or not the caller gave it.
    const QString line = "pmAssertionManagement.preferencesIcon unable to load URL "
                         "\"/System/Library/PreferencePanes/ClassroomSettings.prefPane\", error: \"The file couldn’t be "
                         "opened because there is no such file.\"";
    // Two identical lines show that the failure is not cached: each call tries again and logs
    // again.
    EXPECT_EQ(log.lines(), (QStringList{line, line}));
}

TEST_F(OwnerIcons, TypeIconsAndApplicationIcons)
{
    const auto binary = pmAssertionManagement::coreTypesIcon("ExecutableBinaryIcon");
    ASSERT_TRUE(binary);
    // Core type names are cached regardless of case, and an unknown name gives null.
    EXPECT_EQ(pmAssertionManagement::coreTypesIcon("executablebinaryicon").get(), binary.get());
    EXPECT_FALSE(pmAssertionManagement::coreTypesIcon("NoSuchResource"));

    install("org.example.Player", "Player");
    const auto player = pmAssertionManagement::iconForBundleIdentifier("org.example.Player");
    EXPECT_TRUE(isRed(player));
    // An installed application's icon is cached by its identifier.
    EXPECT_EQ(pmAssertionManagement::iconForBundleIdentifier("org.example.Player").get(), player.get());

    // An identifier no application has: the generic application icon, asked for anew each time.
    const auto generic = pmAssertionManagement::iconForBundleIdentifier("com.apple.Music");
    ASSERT_TRUE(generic);
    EXPECT_FALSE(isRed(generic));
    EXPECT_NE(pmAssertionManagement::iconForBundleIdentifier("com.apple.Music").get(), generic.get());
}

TEST_F(OwnerIcons, EveryRequestOfTheTablesFindsAPicture)
{
    using Source = pmAssertionManagement::IconRequest::Source;
    // Every source must give an icon, including a classic four-character code with or without
    // quotes and system symbols given with a description.
    const pmAssertionManagement::IconRequest requests[] = {
        {Source::NamedImage, "coreML", {}},
        {Source::NamedImage, "powerButtonIcon16", {}},
        {Source::NamedImage, "NSBug", {}},
        {Source::NamedImage, "NSImageNameTrashFull", {}},
        {Source::NamedImage, "NSimageNameActionTemplate", {}},
        {Source::NamedImage, "NSImageNameFollowLinkFreestandingTemplate", {}},
        {Source::NamedImage, "NSICloudLocation", {}},
        {Source::NamedImage, "NSToolbarPrintItemImage", {}},
        {Source::ClassicIcon, "gwin", {}},
        {Source::ClassicIcon, "'gwin'", {}},
        {Source::SystemSymbol, "airplayvideo", "AirPlay"},
        {Source::SystemSymbol, "arrow.left.arrow.right", "Switch icon"},
        {Source::WorkspaceFile, "/System/Library/CoreServices/Spotlight.app", {}},
        {Source::WorkspaceFile, "/System/Library/CoreServices/Finder.app", {}},
        {Source::CoreTypes, "AirDrop", {}},
        {Source::PreferencePane, "EnergySaverPref", {}},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.name.toStdString());
        EXPECT_TRUE(pmAssertionManagement::iconFor(request));
    }
    // A default request, a blank name and a missing image file each give null.
    EXPECT_FALSE(pmAssertionManagement::iconFor({}));
    EXPECT_FALSE(pmAssertionManagement::iconFor({Source::NamedImage, "  ", {}}));
    EXPECT_FALSE(pmAssertionManagement::iconFor({Source::ImageFile, "/no/such/file.png", {}}));
}

TEST_F(OwnerIcons, InputDeviceDecoderOnTheCallersValues)
{
    const auto generic = pmAssertionManagement::coreTypesIcon("ExecutableBinaryIcon");
    struct Case {
        const char* text;
        bool recognised;
        const char* expectedText;
        const char* eventType;
        const char* pane;  // the icon's pane; empty: the caller's icon stays
    };
    // Product text naming a keyboard and trackpad becomes "Internal Keyboard" with the Keyboard
    // pane icon, and product (null) with event type 17 becomes "Mouse". Any other product becomes
    // the text and leaves the icon alone. The bare queue name is recognised but left as it is with
    // no event type. Other text returns false and changes nothing.
    const Case cases[] = {
        {"com.apple.iohideventsystem.queue.tickle serviceID:1 name:AppleMultitouchDevice product:Apple Internal "
         "Keyboard / Trackpad eventType:3",
         true, "Internal Keyboard", "3", "Keyboard"},
        {"com.apple.iohideventsystem.queue.tickle serviceID:2 name:X product:(null) eventType:17", true, "Mouse", "17",
         "Mouse"},
        {"com.apple.iohideventsystem.queue.tickle serviceID:4 name:Dev product:Dock eventType:29", true, "Dock", "29",
         ""},
        {"com.apple.iohideventsystem.queue.tickle", true, "com.apple.iohideventsystem.queue.tickle", "", ""},
        {"PreventUserIdleSystemSleep", false, "PreventUserIdleSystemSleep", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = c.text;
        QString eventType;
        ns::Ref<ns::Image> icon = generic;
        EXPECT_EQ(pmAssertionManagement::IOHIDEventDevice(text, icon, eventType), c.recognised);
        EXPECT_EQ(text, c.expectedText);
        EXPECT_EQ(eventType, c.eventType);
        if (QString(c.pane).isEmpty())
            EXPECT_EQ(icon.get(), generic.get());
        else
            EXPECT_EQ(icon.get(), pmAssertionManagement::preferencesIcon(c.pane).get());
    }

    // The button name wins over the text: it becomes "Power Button" with event type 25 although
    // the text says 3, and an icon is set where there was none.
    QString power = "com.apple.iohideventsystem.queue.tickle serviceID:9 name:AppleACPIButton product:X eventType:3";
    QString eventType;
    ns::Ref<ns::Image> icon;
    ASSERT_TRUE(pmAssertionManagement::IOHIDEventDevice(power, icon, eventType));
    EXPECT_EQ(power, "Power Button");
    EXPECT_EQ(eventType, "25");
    EXPECT_TRUE(icon);
}

TEST_F(OwnerIcons, CleanedUpNameMessage)
{
    install("org.example.Player", "Player");
    install("org.example.quoted", "Odd \" * Name");
    struct Case {
        const char* owner;
        const char* message;
        const char* name;
        const char* expectedMessage;
        bool hasIcon;
        bool red;  // the installed application's icon
    };
    // coreaudiod becomes "Audio Playback", its message loses the dotted prefix, and it gets a
    // non-red icon. sharingd becomes "Sharing" with no icon, and configd is left alone. Other
    // owners get the red icon only when they equal an installed name exactly, quote and asterisk
    // included, so "Odd" and "*" find nothing.
    const Case cases[] = {
        {"coreaudiod", "com.apple.audio.context", "Audio Playback", "context", true, false},
        {"configd", "other", "configd", "other", false, false},
        {"sharingd", "Universal Clipboard", "Sharing", "Universal Clipboard", false, false},
        {"Player", "playing", "Player", "playing", true, true},
        {"Odd \" * Name", "x", "Odd \" * Name", "x", true, true},
        {"Odd", "x", "Odd", "x", false, false},
        {"*", "x", "*", "x", false, false},
        {"NoSuchApp", "x", "NoSuchApp", "x", false, false},
    };
    // Each call receives this icon and must replace it, with null when the owner has no icon.
    const auto stale = pmAssertionManagement::coreTypesIcon("ExecutableBinaryIcon");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        QString name = c.owner;
        QString message = c.message;
        ns::Ref<ns::Image> icon = stale;
        pmAssertionManagement::cleanedUpNameMessage(name, message, icon);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(message, c.expectedMessage);
        EXPECT_EQ(bool(icon), c.hasIcon);
        EXPECT_NE(icon.get(), stale.get());
        EXPECT_EQ(isRed(icon), c.red);
    }
}

} // namespace
