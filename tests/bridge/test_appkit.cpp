/*
 * Checks the AppKit and Foundation bridge modules: after a reset their cached class and
 * shared-object properties are null, init fills them in, and the getter functions resolve at any
 * time. The fixture resets the system version flags and AppKit after each test so that flag
 * changes do not leak into other tests.
 */
#include "bridge/AppKit.h"
#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "bridge/SystemVersion.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

class AppKitModule : public testing::Test {
protected:
    void TearDown() override
    {
        ns::systemVersionFlags() = {};
        AppKit::resetForTesting();
    }
};

}

TEST_F(AppKitModule, PropertiesAreNilUntilInitAndFilledAfter)
{
    AppKit::resetForTesting();
    EXPECT_EQ(AppKit::NSColorClass, nullptr);
    EXPECT_EQ(AppKit::NSApplicationSharedApplication, nullptr);
    EXPECT_EQ(AppKit::NSColor_seperatorColorToUse, nullptr);
    // The getters work at any time.
    EXPECT_EQ(AppKit::NSWindowClass(), ns::Class::named(u"NSWindow"));

    AppKit::init();
    EXPECT_EQ(AppKit::NSColorClass, ns::Class::named(u"NSColor"));
    EXPECT_EQ(AppKit::NSFontClass, ns::Class::named(u"NSFont"));
    ASSERT_TRUE(AppKit::NSApplicationSharedApplication);
    // After init, both spellings of the shared application must hold the same pointer.
    EXPECT_EQ(AppKit::NSApplicationSharedApplication, AppKit::NSApplication_sharedApplication);
    EXPECT_EQ(AppKit::NSWorkspace_sharedWorkspace, ns::Workspace::shared());
    EXPECT_TRUE(AppKit::NSDocumentControllerSharedDocumentController());
}

TEST_F(AppKitModule, SeparatorColourFollowsTheMojaveFlag)
{
    struct Case {
        bool mojave;
        const char* colour;
    };
    for (const Case& c : {Case{false, "gridColor"}, Case{true, "separatorColor"}}) {
        SCOPED_TRACE(c.colour);
        // The flag is set before each init so that every case sees init pick the separator colour
        // again.
        ns::systemVersionFlags().atLeastMojave = c.mojave;
        AppKit::init();
        ASSERT_TRUE(AppKit::NSColor_seperatorColorToUse);
        EXPECT_EQ(AppKit::NSColor_seperatorColorToUse->catalogName(), QLatin1String(c.colour));
    }
}

TEST(FoundationModule, PropertiesAreNilUntilInit)
{
    testsupport::TempHome home;
    Foundation::resetForTesting();
    EXPECT_EQ(Foundation::NSUserDefaults_standard, nullptr);
    EXPECT_EQ(Foundation::NSNumberClass, nullptr);
    EXPECT_EQ(Foundation::NSMutableDictionaryClass, nullptr);
    Foundation::init();
    EXPECT_EQ(Foundation::NSNumberClass, ns::Class::named(u"NSNumber"));
    EXPECT_EQ(Foundation::NSMutableArrayClass, ns::Class::named(u"NSMutableArray"));
    EXPECT_EQ(Foundation::NSURLClass, ns::Class::named(u"NSURL"));
    EXPECT_EQ(Foundation::NSNullClass, ns::Class::named(u"NSNull"));
    EXPECT_EQ(Foundation::NSUserDefaults_standard, ns::UserDefaults::standardUserDefaults());
    // Foundation is reset again at the end, because this test has no fixture to do it.
    Foundation::resetForTesting();
}
