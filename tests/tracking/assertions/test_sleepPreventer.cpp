/*
 * Checks two pieces of the sleep-preventer model. sleepPreventer holds at most one reference to
 * its icon and its application and drops it on replacement or destruction, which the test follows
 * through retain counts. runningApplication::withProcessIdentifier builds its record from the
 * running-applications list, which the test replaces with an override and resets afterwards.
 */
#include "tracking/assertions/sleepPreventer.h"

#include "platform/RunningApplications.h"
#include "tracking/assertions/runningApplication.h"

#include <gtest/gtest.h>

namespace {

// Each ns object starts with a retain count of 1 from make. Setting it on the record adds one,
// setting the same object again adds nothing, and replacing it or setting null releases the old
// one.
TEST(sleepPreventer, HoldsOneReferenceToEachNativeObject)
{
    auto first = ns::make<ns::Image>(QImage(4, 4, QImage::Format_ARGB32));
    auto second = ns::make<ns::Image>(QImage(4, 4, QImage::Format_ARGB32));
    auto app = ns::make<ns::String>(QStringLiteral("app"));
    {
        // The constructor takes the PID, process name and assertion name; originalPID, state, app
        // and icon start at zero or null.
        sleepPreventer record(600, "Safari", "Playing video");
        EXPECT_EQ(record.pid, 600);
        EXPECT_EQ(record.processName, "Safari");
        EXPECT_EQ(record.assertionName, "Playing video");
        EXPECT_EQ(record.originalPID, 0);
        EXPECT_EQ(record.state, 0);
        EXPECT_EQ(record.app(), nullptr);
        EXPECT_EQ(record.icon(), nullptr);

        record.setIcon(first.get());
        EXPECT_EQ(first->retainCount(), 2);
        record.setIcon(first.get());
        EXPECT_EQ(first->retainCount(), 2);
        record.setIcon(second.get());
        EXPECT_EQ(first->retainCount(), 1);
        EXPECT_EQ(second->retainCount(), 2);
        EXPECT_EQ(record.icon(), second.get());

        record.setApp(app.get());
        EXPECT_EQ(app->retainCount(), 2);
        record.setApp(nullptr);
        EXPECT_EQ(app->retainCount(), 1);
        record.setApp(app.get());
    }
    // Destroying the record released the icon and the application it still held, returning both
    // counts to the test's own 1.
    EXPECT_EQ(second->retainCount(), 1);
    EXPECT_EQ(app->retainCount(), 1);

    // Nothing held, nothing released.
    { sleepPreventer empty(1, "", ""); }
}

TEST(runningApplication, ComesFromTheMacsList)
{
    platform::RunningApplicationInfo safari;
    safari.pid = 600;
    safari.localizedName = "Safari";
    safari.bundleIdentifier = "com.apple.Safari";
    safari.bundlePath = "/Applications/Safari.app";
    platform::RunningApplicationInfo agent;
    agent.pid = 700;
    // The agent has no bundle path, so its bundleURL below is expected to be null, and its numeric
    // uiElement comes back as the LSUIElement value.
    agent.activationPolicy = runningApplication::Accessory;
    agent.uiElement = QVariant(qlonglong(1));
    platform::setRunningApplicationsOverride(std::vector{safari, agent});

    auto app = runningApplication::withProcessIdentifier(600);
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->isKindOfClass(ns::Class::named(u"NSRunningApplication")));
    EXPECT_EQ(app->localizedName(), "Safari");
    EXPECT_EQ(app->activationPolicy(), runningApplication::Regular);
    ASSERT_TRUE(app->bundleURL());
    EXPECT_EQ(app->bundleURL()->path(), "/Applications/Safari.app");
    EXPECT_FALSE(app->objectForInfoDictionaryKey("LSUIElement"));
    EXPECT_TRUE(app->icon());

    auto background = runningApplication::withProcessIdentifier(700);
    ASSERT_TRUE(background);
    const auto value = background->objectForInfoDictionaryKey("LSUIElement");
    auto* flag = ns::cast<ns::Number>(value.get());
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->intValue(), 1);
    EXPECT_FALSE(background->bundleURL());

    // A PID that is not in the override list gives a null reference.
    EXPECT_FALSE(runningApplication::withProcessIdentifier(1));
    // The override is process-wide, so resetting it keeps later tests from seeing these two
    // entries.
    platform::setRunningApplicationsOverride(std::nullopt);
}

} // namespace
