#pragma once
// What a sleep check test sets up: a home of its own, a manual clock, an in-memory Mac
// whose assertions the test writes, dialogs through the dialog host, the running
// applications it names, a quiet notification centre and the system flags of macOS 14.
// It deletes every window it left open when it ends.
#include "bridge/messaging/klNotificationCenter.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "fw/Scheduler.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/Window.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVSystem.h"
#include "platform/FakeMac.h"
#include "platform/RunningApplications.h"
#include "sleepcheck/sleepCheckProcesses.h"
#include "sleepcheck/sleepCheckWindow13.h"
#include "support/TempHome.h"
#include "tracking/assertions/pmAssertionManagement.h"
#include "support/OpenWindows.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QPointer>

#include <gtest/gtest.h>

#include <optional>

namespace sleepchecktest {

// One assertion as the Mac's state keeps it.
inline QJsonObject assertion(qint64 pid, const QString& processName, const QString& type, const QString& name,
                             std::optional<QJsonValue> onBehalfOf = std::nullopt)
{
    QJsonObject held{{"AssertPID", pid},
                     {"Process Name", processName},
                     {"AssertionId", 1000 + pid},
                     {"AssertType", type},
                     {"AssertionTrueType", type},
                     {"AssertName", name}};
    if (onBehalfOf)
        held.insert("AssertionOnBehalfOfPID", *onBehalfOf);
    return held;
}

class SleepCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostCanvasDelegates::init();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        klNotificationCenter::resetForTesting();
        previousRunner_ =
            KIV::setDialogRunner([](const fw::DialogRequest& request) { return fw::DialogHost::run(request); });
        previousBigSur_ = KIV::operatingSystemisAtLeastBigSur;
        KIV::operatingSystemisAtLeastBigSur = true;
        pmAssertionManagement::resetIconCacheForTesting();
        platform::setRunningApplicationsOverride(std::vector<platform::RunningApplicationInfo>{});
        setAssertions({});
    }
    void TearDown() override
    {
        testsupport::deleteOpenWindows();
        sleepCheckProcesses::setTableOverride(std::nullopt);
        platform::setRunningApplicationsOverride(std::nullopt);
        KIV::operatingSystemisAtLeastBigSur = previousBigSur_;
        KIV::setDialogRunner(previousRunner_);
        klNotificationCenter::resetForTesting();
        QLocale::setDefault(QLocale::c());
    }

    void setAssertions(const QJsonArray& byProcess) { mac.state().setValue({"assertions", "byProcess"}, byProcess); }
    void setRunningApplications(const std::vector<platform::RunningApplicationInfo>& applications)
    {
        platform::setRunningApplicationsOverride(applications);
    }
    sleepCheckWindow13* openWindow() { return fw::Window::create<sleepCheckWindow13>(); }

    testsupport::TempHome home;
    fw::ManualClock clock;
    platform::FakeMac mac;

private:
    KIV::DialogRunner previousRunner_;
    bool previousBigSur_ = false;
};

}
