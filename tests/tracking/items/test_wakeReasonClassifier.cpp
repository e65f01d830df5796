/*
 * Tests the static classifiers of shChartScreenEvent. discoverWakeReason_jun22 turns a kernel wake
 * reason, plus the log text around the wake, into a readable cause. patternMatch is the prefix
 * matcher with wildcard bytes.
 */
#include "tracking/items/shChartScreenEvent.h"

#include <gtest/gtest.h>

namespace {

// An assertion line of the power daemon: "Process <name>.<pid> <action> <type> "<assertion>" ...".
QString assertion(const char* process, const char* action, const char* type, const QString& name)
{
    // The pid is fixed at 412, and the type is written twice, once after the action and once in
    // the trailing bracket.
    return QStringLiteral("2024-05-01 07:00:01.102 Df powerd[97:2f0a] [com.apple.powerd:assertions] Process %1.412 %2 "
                          "%3 \"%4\" age:00:00:00 id:51539637212 [System: %3]")
        .arg(QLatin1String(process), QLatin1String(action), QLatin1String(type), name);
}
QString userActive(const char* process, const QString& name, const char* action = "Created")
{
    return assertion(process, action, "UserIsActive", name);
}
QString displayWake(const char* process, const char* action = "Created")
{
    return assertion(process, action, "DisplayWake", "com.apple.wake");
}
QString hid(const char* product, int eventType)
{
    // The eventType number decides whether the line counts as input, as the keyboard and
    // skipped-event cases below show.
    return QStringLiteral("com.apple.iohideventsystem.queue.tickle serviceID:100000abc name:AppleHIDKeyboardEventDriverV2 "
                          "product:%1 eventType:%2")
        .arg(QLatin1String(product))
        .arg(eventType);
}
QString lines(const QStringList& list)
{
    // Each line gets a trailing newline. One case passes bare text to show that a wake line
    // without it is ignored.
    return list.join(u'\n') + u'\n';
}

// Prefixes prepended in the first test to show they are stripped before the reason is looked up.
const QString kKey1 = "SMC.OutboxNotEmpty smc.70070000 smc.70200000 ";
const QString kKey4 = "NUB.SPMI0Sw3IRQ nub-spmi.0x02 ";

TEST(discoverWakeReason, KernelReasonsAreCleanedAndTranslated)
{
    struct Case {
        QString reason;
        const char* expected;
    };
    // An empty reason gives an empty result, and an unknown reason comes back unchanged.
    // "ATC2.CIOWakeup" and "atc0.CIOWakeup extra" match but "ATC2 CIOWakeup" does not, so a row
    // matches on pattern bytes, not on words.
    const Case cases[] = {
        {"", ""},
        {"EC.LidOpen", "Laptop lid"},
        {"LID", "Laptop lid"},
        {kKey1 + "EC.LidOpen", "Laptop lid"},
        {kKey4 + "rtc", "Time based wake"},
        {"SMC.OutboxNotEmpty EC.ARPT", "Wi-Fi"},
        {"EC.ARPT smc.70070000 smc.70200000 ", "Wi-Fi"},
        {"SMC.OutboxNotEmpty smc.70070000 EC.RTC", "Time based wake"},
        {"wifibt bluetooth-pcie", "Bluetooth"},
        {"EC.Bluetooth", "Bluetooth"},
        {"wifibt wlan DataFrame ARPT", "Wi-Fi"},
        {"AOP.OutboxNotEmpty voice_trigger", "Siri"},
        {"EC.PowerButton/HID Activity", "Power Button"},
        {"EC.PME", "Power Button"},
        {"acattach", "AC Adaptor"},
        {"ATC2.CIOWakeup", "USB Device"},
        {"ATC2 CIOWakeup", "ATC2 CIOWakeup"},
        {"atc0.CIOWakeup extra", "USB Device"},
        {"XHC2 XHC1", "USB Device"},
        {"EC.KeyboardTouchpad", "Internal Keyboard or Trackpad"},
        {"EC.Thunderbolt", "Thunderbolt Device"},
        {"EC.RTC", "Time based wake"},
        {"SPIT", "Maybe keyboard or trackpad"},
        {"EC.Wol", "Wake for Network access"},
        {"NUB.SomethingNew", "NUB.SomethingNew"},
        // Only a whole reason matches a row.
        {"EC.LidOpen EC.RTC", "EC.LidOpen EC.RTC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        // The log is empty, so only the kernel reason decides.
        EXPECT_EQ(shChartScreenEvent::discoverWakeReason_jun22(c.reason, ""), c.expected);
    }
}

TEST(discoverWakeReason, TheLogDecidesBeforeTheKernelReason)
{
    struct Case {
        const char* name;
        QString log;
        const char* expected;
    };
    // The kernel reason is EC.LidOpen throughout, so "Laptop lid" marks cases where the log
    // settles nothing. A created DisplayWake beats any user activity. Among UserIsActive lines the
    // later one decides, and released or loginwindow lines are skipped. The first "wake from"
    // line, matched without regard to case, decides by its reason.
    const Case cases[] = {
        {"notification wake", lines({displayWake("NotificationCenter")}), "Notification Wake"},
        {"display wake turned on by corespeechd", lines({displayWake("corespeechd", "TurnedOn")}), "Siri"},
        {"display wake by PowerChime", lines({displayWake("PowerChime")}), "AC Adaptor"},
        {"display wake by FaceTime", lines({displayWake("FaceTime")}), "FaceTime"},
        {"released display wake", lines({displayWake("NotificationCenter", "Released")}), "Laptop lid"},
        {"unknown display wake process", lines({displayWake("Mail")}), "Laptop lid"},
        {"bluetooth then another process",
         lines({userActive("bluetoothd", "x"), userActive("Safari", "Playing video")}), "Safari - Playing video"},
        {"another process then bluetooth",
         lines({userActive("Safari", "Playing video"), userActive("bluetoothd", "x")}), "Bluetooth"},
        {"screen sharing after bluetooth",
         lines({userActive("bluetoothd", "x"), userActive("screensharingd", "Remote user")}),
         "Screen Sharing - Remote user"},
        {"keyboard", lines({userActive("WindowServer", hid("Apple Internal Keyboard / Trackpad", 3))}),
         "Internal Keyboard"},
        {"released input event is skipped",
         lines({userActive("WindowServer", hid("Magic Mouse", 29)), userActive("Safari", "video")}), "Safari - video"},
        {"vendor-defined input event is skipped", lines({userActive("WindowServer", hid("Magic Mouse", 1))}),
         "Laptop lid"},
        {"wake schedule", lines({userActive("powerd", "com.apple.powermanagement.wakeschedule")}), "Scheduled wake"},
        {"other powerd activity", lines({userActive("powerd", "com.apple.other")}), "Laptop lid"},
        {"login window", lines({userActive("loginwindow", "x")}), "Laptop lid"},
        {"released user activity", lines({userActive("Safari", "video", "Released")}), "Laptop lid"},
        {"input device line",
         lines({"2024-05-01 07:00:00.1 Df powerd[97:2f1e] [com.apple.powerd:sleepWake] Wake from Deep Idle [CDNVA] : "
                "due to EC.LidOpen/HID Activity"}),
         "Keyboard, Trackpad or Mouse"},
        {"dark wake counts as the first wake from",
         lines({"x DarkWake from Deep Idle due to HID Activity", "y Wake from Normal Sleep due to EC.LidOpen"}),
         "Keyboard, Trackpad or Mouse"},
        {"first wake from decides", lines({"x WAKE FROM sleep due to rtc", "y wake from due to HID Activity"}),
         "Laptop lid"},
        {"no line end after the wake", "Wake from Deep Idle due to HID Activity", "Laptop lid"},
        {"display wake comes before user activity",
         lines({userActive("Safari", "video"), displayWake("NotificationCenter")}), "Notification Wake"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case wins over, or falls back to, the same kernel reason.
        EXPECT_EQ(shChartScreenEvent::discoverWakeReason_jun22("EC.LidOpen", c.log), c.expected);
    }
}

TEST(patternMatch, IsAPrefixTestWithWildcardBytes)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // '*' stands for exactly one byte, so "EC." is too short for "EC.*". The pattern must match
    // the start of the text, case-sensitively. An empty pattern matches any text, including an
    // empty one.
    const Case cases[] = {
        {"EC.*", "EC.LidOpen", true}, {"EC.*", "EC.", false},        {"EC.*", "ec.LidOpen", false},
        {"", "anything", true},       {"", "", true},                {"A*C", "ABCD", true},
        {"A*C", "ABD", false},        {"EC.LidOpen", "EC.Lid", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        EXPECT_EQ(shChartScreenEvent::patternMatch(c.pattern, c.text), c.matches);
    }
}

}
