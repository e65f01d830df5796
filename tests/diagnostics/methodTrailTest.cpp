/*
 * Tests method trails. Each startWithMethodName call returns a trail that, while alive, writes its
 * method name and checkpoint into the breadcrumb. When logging is on, the trail also logs an
 * opening line, checkpoint lines and a closing line with whole milliseconds elapsed, indented by
 * nesting depth. The fixture names a boot session and makes a detector, and the tests advance
 * clock to control the elapsed times. Trails may end in any order and keep the diagnostics alive,
 * and the last trail to end removes the breadcrumb.
 */
#include "diagnosticsTestScope.h"

#include "diagnostics/KIVMethodTrail.h"
#include "diagnostics/NocturoCrashDetector.h"
#include "fw/Scheduler.h"

namespace {

class methodTrail : public diagnosticsTestScope {
protected:
    methodTrail()
    {
        mac.state().setValue({"registry", "IOPMrootDomain", "BootSessionUUID"}, QStringLiteral("BOOT"));
        // The detector is made with an empty tracker source, since trails need no history.
        detector = NocturoCrashDetector::make({});
    }
    // The breadcrumb's trail keys: "<functionName>|<checkPoint>", absent ones as "-".
    static QString named()
    {
        const QVariantMap breadcrumb = KIVAppDiagnostics::storedBreadcrumb();
        return breadcrumb.value("functionName", "-").toString() + u'|' + breadcrumb.value("checkPoint", "-").toString();
    }
    QStringList trailLines() const
    {
        QStringList lines;
        // Lines from the diagnostics themselves are dropped, leaving only trail lines.
        for (const QString& line : log.lines())
            if (!line.startsWith("KIVAppDiagnostics"))
                lines << line;
        return lines;
    }

    fw::ManualClock clock;
    std::shared_ptr<NocturoCrashDetector> detector;
};

TEST_F(methodTrail, NestedTrailsLogIndentedLinesAndTheBreadcrumbFollowsTheInnermost)
{
    // Logging has to be on for trails to write lines.
    KIVAppDiagnostics::logMessages = true;
    {
        auto outer = detector->startWithMethodName("dozoveDararOdazuvazod.start", "Collecting power source info");
        EXPECT_EQ(named(), "dozoveDararOdazuvazod.start|Collecting power source info");
        {
            auto inner = detector->startWithMethodName("sessionTracker.stopTrackingDelayed", "collect power information");
            {
                // The empty description removes the checkpoint. Its lines show no time because
                // zero milliseconds prints nothing.
                auto third = detector->startWithMethodName("Infopanel.chartItem.Set", "");
                EXPECT_EQ(named(), "Infopanel.chartItem.Set|-") << "an empty description removes the checkpoint";
            }
            EXPECT_EQ(named(), "sessionTracker.stopTrackingDelayed|collect power information");
            // Times are measured from each trail's start. The inner trail's checkpoint and close
            // show 3, and the outer trail's checkpoint shows 3 + 9 = 12.
            clock.advance(3);
            inner->setCheckpoint("Update battery information");
            EXPECT_EQ(named(), "sessionTracker.stopTrackingDelayed|Update battery information");
        }
        EXPECT_EQ(named(), "dozoveDararOdazuvazod.start|Collecting power source info");
        clock.advance(9);
        outer->setCheckpoint("managing Wi-Fi");
        clock.advance(12333);
    }
    EXPECT_EQ(named(), "-|-");
    const QVariantMap left = KIVAppDiagnostics::storedBreadcrumb();
    EXPECT_TRUE(left.contains("BootSessionUUID") && left.contains("lastUpdateTotalSeconds"));
    // Each nesting level adds a "|" prefix. "+" opens a trail, "├" marks a checkpoint and "-"
    // closes it, each followed by the time since that trail began. The outer trail closes at 12 +
    // 12333 = 12,345.
    EXPECT_EQ(trailLines(), (QStringList{"+ dozoveDararOdazuvazod.start", "├0 Collecting power source info",
                                         "|+ sessionTracker.stopTrackingDelayed", "|├0 collect power information",
                                         "||+ Infopanel.chartItem.Set", "||├0 ", "||- Infopanel.chartItem.Set",
                                         "|├3 Update battery information", "|-3 sessionTracker.stopTrackingDelayed",
                                         "├12 managing Wi-Fi", "-12,345 dozoveDararOdazuvazod.start"}));
}

TEST_F(methodTrail, TrailsEndInAnyOrderAndKeepTheirDiagnosticsAlive)
{
    auto outer = detector->startWithMethodName("statusBarInfoWindow.UpdateSleepCheck", "Resetting list view");
    auto inner = detector->startWithMethodName("sleepHistoryViewer.showLastSleep", "checking shchartgroups");
    outer->setCheckpoint("Listing active assertions");
    EXPECT_EQ(named(), "sleepHistoryViewer.showLastSleep|Listing active assertions")
        << "a checkpoint of an outer trail still overwrites the breadcrumb's";
    // Ending the outer trail first restores the inner trail's own checkpoint, and only the inner
    // trail stays on the stack.
    outer.reset();
    EXPECT_EQ(named(), "sleepHistoryViewer.showLastSleep|checking shchartgroups");
    ASSERT_EQ(detector->stack().size(), 1u);

    // The application lets go at quit; the breadcrumb stays until the last trail ends.
    detector.reset();
    EXPECT_TRUE(defaults.defaults->objectForKey(KIVAppDiagnostics::kBreadcrumbKey));
    inner.reset();
    EXPECT_FALSE(defaults.defaults->objectForKey(KIVAppDiagnostics::kBreadcrumbKey));
}

TEST_F(methodTrail, WithoutABreadcrumbTrailsStoreNothingButStillLog)
{
    KIVAppDiagnostics::logMessages = true;
    // With no breadcrumb stored, trails must neither create one nor stop logging.
    defaults.defaults->removeObjectForKey(KIVAppDiagnostics::kBreadcrumbKey);
    {
        auto trail = detector->startWithMethodName("sessionTracker.processingThreadRun", "Processing last Sleep data...");
        trail->setCheckpoint("x");
    }
    EXPECT_FALSE(defaults.defaults->objectForKey(KIVAppDiagnostics::kBreadcrumbKey));
    // The four lines are the opening, the initial checkpoint, checkpoint "x" and the close.
    EXPECT_EQ(trailLines().size(), 4);
}

TEST_F(methodTrail, ElapsedTimesAreWholeGroupedMillisecondsAndNothingForZero)
{
    const struct {
        double microseconds;
        const char* text;
    } cases[] = {{0, ""}, {499, ""}, {500, "1"}, {12345000, "12,345"}, {1234567890, "1,234,568"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.microseconds);
        EXPECT_EQ(KIVMethodTrail::elapsedText(c.microseconds), c.text);
    }
}

}
